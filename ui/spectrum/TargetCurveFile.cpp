#include "ui/spectrum/TargetCurveFile.h"

#include "engine/SafeJsonReader.h"
#include "engine/Utf8Text.h"

#include <cmath>
#include <limits>
#include <optional>

namespace TargetCurveFile
{
namespace
{
const juce::Identifier versionId ("version"), typeId ("type"), fftSizeId ("fftSize"), numBinsId ("numBins"),
    sampleRateId ("sampleRate"), minDbId ("minDb"), maxDbId ("maxDb"), minFreqId ("minFreq"),
    maxFreqId ("maxFreq"), channelModeId ("channelMode"), primaryDbId ("primaryDb"), secondaryDbId ("secondaryDb");

constexpr const char* typeText = "target_curve";
constexpr int formatVersion = 1;
constexpr int jsonDecimalPlaces = 15;

const char* channelModeText (int mode)
{
    switch (mode)
    {
        case 1: return "L/R";
        case 2: return "TRN";
        case 3: return "L+R";
        default: return "M/S";
    }
}

juce::var levelArray (const std::vector<float>& levels, int count)
{
    juce::Array<juce::var> values;
    values.ensureStorageAllocated (count);

    for (int i = 0; i < count; ++i)
        values.add ((double) levels[(size_t) i]); // widened: the exact single-precision value is written

    return values;
}

bool isNumber (const juce::var& v) noexcept
{
    return v.isInt() || v.isInt64() || v.isDouble();
}

/** A whole number of any numeric type; nothing for text, booleans, null or fractions. */
std::optional<juce::int64> wholeNumber (const juce::var& v)
{
    if (v.isInt() || v.isInt64())
        return (juce::int64) v;

    if (v.isDouble())
    {
        const double d = v;

        if (std::isfinite (d) && d == std::floor (d) && std::abs (d) < 9.0e15)
            return (juce::int64) d;
    }

    return std::nullopt;
}

juce::Result refuse (TargetCurve& curve, const juce::String& why)
{
    curve.reset();
    return juce::Result::fail (why);
}

juce::Result readLevels (TargetCurve& curve, const juce::var& primary, const juce::var& secondary)
{
    const auto* primaryArray = primary.getArray();
    const auto* secondaryArray = secondary.getArray();
    const int count = curve.numBins;

    if (primaryArray == nullptr || primaryArray->size() != count)
        return refuse (curve, "\"primaryDb\" must hold " + juce::String (count) + " levels");

    if (secondaryArray == nullptr || secondaryArray->size() != count)
        return refuse (curve, "\"secondaryDb\" must hold " + juce::String (count) + " levels");

    curve.primaryDb.resize ((size_t) count);
    curve.secondaryDb.resize ((size_t) count);

    for (int i = 0; i < count; ++i)
    {
        const auto& p = primaryArray->getReference (i);
        const auto& s = secondaryArray->getReference (i);

        if (! isNumber (p) || ! isNumber (s))
            return refuse (curve, "Level " + juce::String (i) + " is not a number");

        // Checked as doubles: narrowing a double beyond float's range is undefined.
        const auto primaryLevel = (double) p;
        const auto secondaryLevel = (double) s;

        if (! (std::abs (primaryLevel) <= maxAbsLevelDb) || ! (std::abs (secondaryLevel) <= maxAbsLevelDb))
            return refuse (curve, "Level " + juce::String (i) + " is out of range");

        curve.primaryDb[(size_t) i] = (float) primaryLevel;
        curve.secondaryDb[(size_t) i] = (float) secondaryLevel;
    }

    return juce::Result::ok();
}
} // namespace

juce::String writeTargetCurveJson (const Contents& contents)
{
    static const std::vector<float> none;
    const auto& primary = contents.primaryDb != nullptr ? *contents.primaryDb : none;
    const auto& secondary = contents.secondaryDb != nullptr ? *contents.secondaryDb : none;
    // Both arrays must hold "numBins" values to read back; never write more than the curves have.
    const int count = std::max (0, std::min ({ contents.numBins, (int) primary.size(), (int) secondary.size() }));

    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty (versionId, formatVersion);
    object->setProperty (typeId, typeText);
    object->setProperty (fftSizeId, contents.fftSize);
    object->setProperty (numBinsId, count);
    object->setProperty (sampleRateId, contents.sampleRate > 0.0 ? contents.sampleRate : 44100.0);
    object->setProperty (minDbId, (double) contents.minDb);
    object->setProperty (maxDbId, (double) contents.maxDb);
    object->setProperty (minFreqId, (double) contents.minFrequency);
    object->setProperty (maxFreqId, (double) contents.maxFrequency);
    object->setProperty (channelModeId, channelModeText (contents.channelMode));
    object->setProperty (primaryDbId, levelArray (primary, count));
    object->setProperty (secondaryDbId, levelArray (secondary, count));

    return juce::JSON::toString (juce::var (object.release()), false, jsonDecimalPlaces)
        .replace ("\r\n", "\n");
}

juce::Result parseTargetCurveJson (TargetCurve& curve, const juce::MemoryBlock& bytes)
{
    curve.reset();

    auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();

    if ((juce::int64) size > maxFileBytes)
        return juce::Result::fail ("The file is larger than " + juce::String (maxFileBytes / (1024 * 1024)) + " MB");

    if (size >= 3 && (juce::uint8) data[0] == 0xef && (juce::uint8) data[1] == 0xbb && (juce::uint8) data[2] == 0xbf)
    {
        data += 3; // tolerate a UTF-8 byte-order mark from other editors
        size -= 3;
    }

    if (size == 0)
        return juce::Result::fail ("The file is empty");

    const std::string_view text (data, size);

    if (text.find ('\0') != std::string_view::npos)
        return juce::Result::fail ("The file is not text");

    if (! Utf8Text::isValid (text))
        return juce::Result::fail ("The file is not UTF-8 text");

    const auto parsed = SafeJsonReader::parse (text, { maxNesting, maxObjectMembers });

    if (! parsed)
        return juce::Result::fail ("The file is not a JSON document a target curve can be");

    const auto& json = *parsed;

    auto* object = json.getDynamicObject();

    if (object == nullptr || ! json.getProperty (typeId, {}).isString()
        || json.getProperty (typeId, {}).toString() != typeText)
        return juce::Result::fail ("Not a target-curve file");

    // A missing member reads as 0 and so fails its range check.
    const auto fftSize = object->hasProperty (fftSizeId) ? wholeNumber (object->getProperty (fftSizeId))
                                                         : std::optional<juce::int64> (0);
    const auto numBins = object->hasProperty (numBinsId) ? wholeNumber (object->getProperty (numBinsId))
                                                         : std::optional<juce::int64> (0);
    const auto& rate = object->getProperty (sampleRateId);

    if (! fftSize || *fftSize < minFftSize || *fftSize > maxFftSize)
        return juce::Result::fail ("\"fftSize\" must be a whole number from " + juce::String (minFftSize) + " to "
                                   + juce::String (maxFftSize));

    if (! numBins || *numBins < 1 || *numBins > maxBins)
        return juce::Result::fail ("\"numBins\" must be a whole number from 1 to " + juce::String (maxBins));

    if (! isNumber (rate) || ! ((double) rate >= minSampleRate && (double) rate <= maxSampleRate))
        return juce::Result::fail ("\"sampleRate\" must be a number from " + juce::String (minSampleRate) + " to "
                                   + juce::String (maxSampleRate) + " Hz");

    curve.fftSize = (int) *fftSize;
    curve.numBins = (int) *numBins;
    curve.sampleRate = (double) rate;

    if (auto levels = readLevels (curve, object->getProperty (primaryDbId), object->getProperty (secondaryDbId));
        levels.failed())
        return levels;

    curve.loaded = true;
    return juce::Result::ok();
}

juce::Result readTargetCurveJson (TargetCurve& curve, const juce::File& file)
{
    curve.reset();

    juce::FileInputStream in (file);

    if (file.isDirectory() || ! in.openedOk())
        return juce::Result::fail ("The file cannot be read");

    // Read one byte more than allowed, so a longer file (or an endless device) is noticed
    // without reading all of it.
    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes, (ssize_t) maxFileBytes + 1);

    try
    {
        return parseTargetCurveJson (curve, bytes);
    }
    catch (const std::exception&)
    {
        return refuse (curve, "The file cannot be read");
    }
}

juce::File withJsonExtension (const juce::File& chosen)
{
    if (chosen.getFileName().endsWithIgnoreCase (".json"))
        return chosen;

    return chosen.withFileExtension (".json");
}

juce::Result saveText (const juce::File& target, const juce::String& text)
{
    const juce::Result failed = juce::Result::fail ("Could not save " + target.getFileName());

    if (target.isDirectory() || ! target.getParentDirectory().isDirectory())
        return failed;

    // File::replaceWithText does not check that the text was written before it replaces the
    // target, so a full disk would leave a truncated file reported as saved.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.writeText (text.replace ("\r\n", "\n"), false, false, "\r\n"))
            return failed;

        out.flush();

        if (out.getStatus().failed())
            return failed;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return failed;

    return juce::Result::ok();
}
} // namespace TargetCurveFile
