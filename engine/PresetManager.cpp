#include "engine/PresetManager.h"

#include "engine/PluginState.h"
#include "engine/SafeXmlReader.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const initName = "Init";
const char* const presetTag = "Preset";
const char* const parametersTag = "Parameters";
const char* const displayTag = "Display";
const char* const presetSuffix = ".xml";

/** The longest file name (in bytes) that common file systems store. */
constexpr int maxFileNameBytes = 255;

/** Relative to the larger end of a parameter's range: what a round trip through 0..1 and the
    step snapping can move a value by (a few float steps of the range's ends), and far less
    than any step of a control or a host. */
constexpr float parameterRoundingSlack = 1.0e-6f;

/** Presets are a few kilobytes; anything far larger is not a preset this program wrote. */
constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;

// Loading a preset that lacks one of these keeps the current analysis setting.
const char* const analysisSettings[] = { "fftOrder", "overlapFactor", "curveDecay", "slope", "smoothing" };

// Characters that no preset file name may hold: separators and what common file systems refuse.
const char* const forbiddenNameCharacters = "/\\<>:\"|?*";

bool isReservedDeviceName (const juce::String& name)
{
    // Windows refuses these as file names, with or without an extension; presets made here
    // must stay usable when the folder travels.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL")
        return true;

    return (stem.startsWith ("COM") || stem.startsWith ("LPT")) && stem.length() == 4
           && juce::CharacterFunctions::isDigit (stem[3]) && stem[3] != '0';
}

/** The first child element whose tag equals name, ignoring case. */
const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const char* name)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}
/** defaults with every property of values copied onto it: a default is replaced where it
    stands, a property defaults lack is added after them. A new tree, because setProperty
    keeps an old double that lies within 2.2e-16 of the new one (so 0 would stay for -0 or
    1e-300). */
juce::ValueTree withValuesOf (const juce::ValueTree& defaults, const juce::ValueTree& values)
{
    juce::ValueTree merged (defaults.getType());

    for (int i = 0; i < defaults.getNumProperties(); ++i)
    {
        const auto name = defaults.getPropertyName (i);
        merged.setProperty (name, values.hasProperty (name) ? values.getProperty (name) : defaults.getProperty (name), nullptr);
    }

    for (int i = 0; i < values.getNumProperties(); ++i)
        if (const auto name = values.getPropertyName (i); ! merged.hasProperty (name))
            merged.setProperty (name, values.getProperty (name), nullptr);

    return merged;
}
} // namespace

juce::ValueTree createDefaultDisplayState()
{
    juce::ValueTree state (displayTag);
    state.setProperty ("channelMode", 0, nullptr);
    state.setProperty ("viewMode", 0, nullptr);
    state.setProperty ("vScale", 1, nullptr);
    state.setProperty ("timeDivision", 2, nullptr);
    state.setProperty ("spectralColoring", false, nullptr);
    state.setProperty ("primaryVisible", true, nullptr);
    state.setProperty ("secondaryVisible", true, nullptr);
    state.setProperty ("ghostVisible", true, nullptr);
    state.setProperty ("wtfFftIndex", 1, nullptr);
    state.setProperty ("wtfScrollSpeed", 2, nullptr);
    state.setProperty ("wtfReassign", true, nullptr);
    state.setProperty ("wtfColorScheme", 0, nullptr);
    state.setProperty ("fftOrder", 13, nullptr);
    state.setProperty ("overlapFactor", 4, nullptr);
    state.setProperty ("curveDecay", (double) 0.95f, nullptr); // the analyser keeps the decay as a float
    state.setProperty ("slope", 0.0, nullptr);
    state.setProperty ("smoothing", 0, nullptr);
    return state;
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parametersToUse)
    : parameters (parametersToUse),
      presetFolder (Folders::getPresetFolder()),
      cleanDisplayState (createDefaultDisplayState())
{
    presetFolder.createDirectory(); // a failure shows later as failed saves

    for (auto* parameter : parameters.processor.getParameters())
    {
        if (const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            if (const auto* value = parameters.getRawParameterValue (ranged->paramID))
            {
                const auto& range = ranged->getNormalisableRange();
                const auto magnitude = juce::jmax (std::abs (range.start), std::abs (range.end));
                tracked.push_back ({ value, value->load(), parameterRoundingSlack * magnitude });
            }
        }

        parameter->addListener (this);
    }
}

PresetManager::~PresetManager()
{
    for (auto* parameter : parameters.processor.getParameters())
        parameter->removeListener (this);
}

juce::Array<PresetInfo> PresetManager::getPresetList() const
{
    juce::Array<PresetInfo> presets;

    // The folder is read with the system's own calls: a name that is not valid UTF-8 (an old
    // Latin-1 name, say) is left out before any string or file is made of it.
    for (const auto& fileName : SafeFile::regularFileNames (presetFolder))
    {
        if (! fileName.endsWith (presetSuffix))
            continue;

        // Everything before the last dot (JUCE would keep a leading dot as part of the name).
        const auto name = fileName.upToLastOccurrenceOf (".", false, false);

        // Joined as a path, not through getChildFile, which would take "~name.xml" for the
        // home folder of a user "name.xml".
        if (name.isNotEmpty()) // ".xml" alone names no preset
            presets.add ({ name, juce::File (presetFolder.getFullPathName() + "/" + fileName) });
    }

    std::stable_sort (presets.begin(), presets.end(), [] (const PresetInfo& a, const PresetInfo& b)
    {
        return a.name.toUpperCase().compare (b.name.toUpperCase()) < 0;
    });

    return presets;
}

bool PresetManager::loadPreset (const PresetInfo& preset)
{
    const auto read = SafeXmlReader::readFile (preset.file, maxPresetFileBytes);

    if (read.root == nullptr)
        return false;

    bool parametersReplaced = false;

    if (const auto* parametersXml = findChildIgnoringCase (*read.root, parametersTag))
    {
        parametersReplaced = replaceParameters (*parametersXml);

        if (parametersReplaced && onParametersReplaced != nullptr)
            onParametersReplaced();
    }

    auto display = createDefaultDisplayState();

    if (const auto* displayXml = findChildIgnoringCase (*read.root, displayTag))
    {
        auto fromFile = juce::ValueTree::fromXml (*displayXml);

        if (fromFile.isValid())
        {
            // Unusable numbers count as missing; the rest is limited to the editor's ranges.
            PluginState::sanitiseDisplayState (fromFile);
            display = withValuesOf (display, fromFile);

            for (const auto* setting : analysisSettings)
                if (! fromFile.hasProperty (setting))
                    display.removeProperty (setting, nullptr);
        }
    }

    if (applyDisplayState != nullptr)
        applyDisplayState (display);

    // What the editor shows now is the clean state: comparing with the tree built from the
    // file would call the preset modified at once whenever the file lacks an optional
    // property or writes a number in another form than the editor captures it.
    cleanDisplayState = captureDisplayState != nullptr ? captureDisplayState() : display;
    currentPresetName = preset.name;
    markParametersClean();
    return parametersReplaced;
}

bool PresetManager::replaceParameters (const juce::XmlElement& parametersXml)
{
    const auto fromFile = juce::ValueTree::fromXml (parametersXml);

    if (! fromFile.isValid())
        return false;

    // Rebuild under the parameter tree's own type with one entry per known parameter, so a
    // parameter that the file lacks (or holds no usable value for) takes its default value.
    static const juce::Identifier idProperty ("id");
    juce::ValueTree replacement (parameters.state.getType());

    for (auto* parameter : parameters.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        auto entry = fromFile.getChildWithProperty (idProperty, ranged->paramID).createCopy();

        if (! entry.isValid())
        {
            entry = juce::ValueTree ("PARAM");
            entry.setProperty (idProperty, ranged->paramID, nullptr);
        }

        replacement.appendChild (entry, nullptr);
    }

    PluginState::sanitiseParameters (replacement, parameters);
    parameters.replaceState (replacement);
    return true;
}

bool PresetManager::savePreset (const juce::String& name)
{
    const auto trimmed = name.trim();

    if (! isValidPresetName (trimmed))
        return false;

    const auto file = presetFolder.getChildFile (trimmed + presetSuffix);

    if (! isInPresetFolder (file) || file.isDirectory())
        return false;

    const auto parameterState = parameters.copyState();
    const auto display = captureOrDefault();

    juce::XmlElement root (presetTag);

    // Numbers in their shortest exact form, so that a saved preset loads the very same values.
    if (auto xml = PluginState::toXml (parameterState))
        root.addChildElement (xml.release());

    if (auto xml = PluginState::toXml (display))
        root.addChildElement (xml.release());

    // The framework's default text form (declaration, CRLF, attributes wrapped at 60 columns),
    // written atomically: a full disk or any other failure leaves an older preset intact.
    if (! SafeFile::writeTextAtomically (file, root.toString()))
        return false;

    currentPresetName = trimmed;
    cleanDisplayState = display;
    markParametersClean();
    return true;
}

bool PresetManager::deletePreset (const PresetInfo& preset)
{
    const auto& file = preset.file;

    // Only preset files of the preset folder: an entry from elsewhere must not delete any file.
    if (file.getFullPathName().isEmpty() || file.isDirectory() || ! file.existsAsFile()
        || ! isInPresetFolder (file) || ! file.hasFileExtension (presetSuffix))
        return false;

    if (! file.deleteFile())
        return false;

    if (preset.name == currentPresetName)
    {
        currentPresetName = initName;
        cleanDisplayState = captureOrDefault();
    }

    return true;
}

void PresetManager::resetToInit()
{
    for (auto* parameter : parameters.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ranged->setValueNotifyingHost (ranged->getDefaultValue());

    const auto defaults = createDefaultDisplayState();

    if (applyDisplayState != nullptr)
        applyDisplayState (defaults);

    currentPresetName = initName;
    cleanDisplayState = captureDisplayState != nullptr ? captureDisplayState() : defaults;
    markParametersClean();
}

void PresetManager::setCurrentPresetName (const juce::String& name)
{
    currentPresetName = name.isEmpty() ? juce::String (initName) : name;

    if (captureDisplayState != nullptr)
        cleanDisplayState = captureDisplayState();

    markParametersClean();
}

void PresetManager::markParametersClean()
{
    // The flag first: a change arriving meanwhile on another thread stays flagged.
    parameterMoved = false;

    for (auto& parameter : tracked)
        parameter.clean = parameter.value->load();
}

bool PresetManager::parametersDiffer() const
{
    if (! parameterMoved)
        return false;

    return std::any_of (tracked.begin(), tracked.end(), [] (const TrackedParameter& parameter)
    {
        return std::abs (parameter.value->load() - parameter.clean) > parameter.tolerance;
    });
}

bool PresetManager::isModified() const
{
    if (parametersDiffer())
        return true;

    if (captureDisplayState == nullptr || ! cleanDisplayState.isValid())
        return false;

    const auto current = captureDisplayState();
    return ! (current == cleanDisplayState || current.isEquivalentTo (cleanDisplayState));
}

void PresetManager::parameterValueChanged (int, float)
{
    parameterMoved = true; // any thread, the audio thread included: one atomic store
}

void PresetManager::parameterGestureChanged (int, bool) {}

bool PresetManager::isValidPresetName (const juce::String& trimmedName)
{
    if (trimmedName.isEmpty() || trimmedName.length() > maxNameLength
        || (int) trimmedName.getNumBytesAsUTF8() + (int) std::strlen (presetSuffix) > maxFileNameBytes
        || trimmedName != trimmedName.trim()
        || trimmedName.startsWithChar ('.') || trimmedName.startsWithChar ('~')
        || trimmedName.endsWithChar ('.') || trimmedName.contains ("..")
        || trimmedName.containsAnyOf (forbiddenNameCharacters)
        || isReservedDeviceName (trimmedName))
        return false;

    for (auto p = trimmedName.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        // C0 and C1 control characters, DEL, and the line and paragraph separators.
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029)
            return false;
    }

    return true;
}

bool PresetManager::isInPresetFolder (const juce::File& file) const
{
    return file.getParentDirectory() == presetFolder;
}

juce::ValueTree PresetManager::captureOrDefault() const
{
    return captureDisplayState != nullptr ? captureDisplayState() : createDefaultDisplayState();
}
