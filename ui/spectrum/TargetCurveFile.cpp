#include "ui/spectrum/TargetCurveFile.h"

#include "engine/NumberText.h"
#include "engine/SafeJsonReader.h"
#include "engine/Utf8Text.h"
#include "platform/SafeFile.h"

#include <cmath>
#include <limits>
#include <optional>

namespace TargetCurveFile
{
namespace
{
const juce::Identifier typeId ("type"), fftSizeId ("fftSize"), numBinsId ("numBins"), sampleRateId ("sampleRate"),
    primaryDbId ("primaryDb"), secondaryDbId ("secondaryDb");

constexpr const char* typeText = "target_curve";
constexpr int formatVersion = 1;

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

/** A JSON number that reads back as exactly this double; null for what JSON cannot hold. */
juce::String jsonNumber (double value)
{
    return std::isfinite (value) ? NumberText::withFraction (value) : juce::String ("null");
}

/** The members in the layout of JUCE's multi-line JSON writer: two spaces of indentation per
    level, one value per line, an empty array as "[]". JUCE's writer itself keeps too few
    digits of large numbers, so the text is made here. */
class JsonObjectWriter
{
public:
    JsonObjectWriter() { out << "{\n"; }

    void member (const char* key, const juce::String& valueText)
    {
        startMember (key);
        out << valueText;
    }

    void text (const char* key, const char* value) { member (key, juce::String ("\"") + value + "\""); }

    void levels (const char* key, const std::vector<float>& values, int count)
    {
        startMember (key);
        out << '[';

        if (count > 0)
        {
            for (int i = 0; i < count; ++i)
                out << (i == 0 ? "\n    " : ",\n    ") << jsonNumber ((double) values[(size_t) i]); // widened: the exact single-precision value

            out << "\n  ";
        }

        out << ']';
    }

    juce::String finish()
    {
        out << "\n}";
        return out.toUTF8();
    }

private:
    void startMember (const char* key)
    {
        out << (first ? "  \"" : ",\n  \"") << key << "\": ";
        first = false;
    }

    juce::MemoryOutputStream out;
    bool first = true;
};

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

    JsonObjectWriter json;
    json.member ("version", juce::String (formatVersion));
    json.text ("type", typeText);
    json.member ("fftSize", juce::String (contents.fftSize));
    json.member ("numBins", juce::String (count));
    json.member ("sampleRate", jsonNumber (contents.sampleRate > 0.0 ? contents.sampleRate : 44100.0));
    json.member ("minDb", jsonNumber (contents.minDb));
    json.member ("maxDb", jsonNumber (contents.maxDb));
    json.member ("minFreq", jsonNumber (contents.minFrequency));
    json.member ("maxFreq", jsonNumber (contents.maxFrequency));
    json.text ("channelMode", channelModeText (contents.channelMode));
    json.levels ("primaryDb", primary, count);
    json.levels ("secondaryDb", secondary, count);
    return json.finish();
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

    // Opened without blocking and only as a regular file: a FIFO or device the user picked is
    // refused at once, and never more than the limit (plus one byte to notice it) is read.
    const auto read = SafeFile::readRegularFile (file, (std::size_t) maxFileBytes);

    if (read.status == SafeFile::ReadStatus::tooLarge)
        return juce::Result::fail ("The file is larger than " + juce::String (maxFileBytes / (1024 * 1024)) + " MB");

    if (! read.ok())
        return juce::Result::fail ("The file cannot be read");

    try
    {
        return parseTargetCurveJson (curve, juce::MemoryBlock (read.bytes.data(), read.bytes.size()));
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
    // Every byte written and synced to a hidden temporary file before it replaces the target:
    // on a full disk the old file stays and the failure is reported.
    const auto withCrlf = text.replace ("\r\n", "\n").replace ("\n", "\r\n");

    if (! SafeFile::writeTextAtomically (target, withCrlf))
        return juce::Result::fail ("Could not save " + target.getFileName());

    return juce::Result::ok();
}
} // namespace TargetCurveFile
