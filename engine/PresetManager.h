#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <vector>

/** One entry of the preset list: a preset name and its file. */
struct PresetInfo
{
    juce::String name;
    juce::File file;
};

/** A new "Display" tree holding the 17 display properties at their defaults, in the
    order in which they are written into presets and the plug-in state. */
juce::ValueTree createDefaultDisplayState();

/** Stores, lists, loads and deletes the user's presets and keeps the name of the current
    preset and whether the parameters and the display differ from what they were at the last
    load, save, reset or rename (a change taken back counts as none).

    A preset is one XML file in the per-user preset folder (Folders::getPresetFolder), named
    after the preset with the suffix ".xml": a root "Preset" holding the processor's
    "Parameters" tree and a "Display" tree. All plug-in instances and the standalone program
    share the folder.

    Threads: parameterValueChanged runs on whichever thread changed a parameter (the audio
    thread included) and only stores into an atomic flag; the comparison with the clean values
    reads the parameters' atomic plain values on the message thread. Everything else runs on
    the message thread. The editor owns the manager; it must not outlive the processor. */
class PresetManager : public juce::AudioProcessorParameter::Listener
{
public:
    /** Longest preset name accepted, in characters (well inside every file system's limit). */
    static constexpr int maxNameLength = 100;

    /** Creates the preset folder when missing and listens to every parameter of the processor;
        the current parameter values count as clean. */
    explicit PresetManager (juce::AudioProcessorValueTreeState& parameters);
    ~PresetManager() override;

    /** Builds the editor's current "Display" tree (may be empty). */
    std::function<juce::ValueTree()> captureDisplayState;
    /** Applies a "Display" tree to the editor's controls (may be empty). */
    std::function<void (const juce::ValueTree&)> applyDisplayState;
    /** Called after a preset replaced the parameters (may be empty). */
    std::function<void()> onParametersReplaced;

    /** The *.xml files directly in the preset folder, sorted by name ignoring case. A file
        whose name is not valid UTF-8 is left out (it could not be shown or opened by name). */
    juce::Array<PresetInfo> getPresetList() const;

    /** Applies a preset file. False when it cannot be read or holds no usable "Parameters":
        an unreadable file changes nothing; a file without parameters still applies its display
        state and becomes the current preset. */
    bool loadPreset (const PresetInfo& preset);

    /** Saves the current parameters and display state under the trimmed name, replacing a
        preset of that name. False, with nothing changed, for a name that is not a plain file
        name (isValidPresetName) or when the file cannot be written in full (an older preset
        of that name is then left as it was). */
    bool savePreset (const juce::String& name);

    /** Deletes a preset file of the preset folder; false when there is no such file. Deleting
        the current preset renames the current state to "Init". */
    bool deletePreset (const PresetInfo& preset);

    /** Every parameter and the display state back to their defaults; the preset becomes "Init". */
    void resetToInit();

    /** The current preset becomes name ("Init" when empty) and counts as not modified. */
    void setCurrentPresetName (const juce::String& name);

    const juce::String& getCurrentPresetName() const noexcept { return currentPresetName; }

    /** Whether a parameter or a captured display property differs from its value at the last
        load, save, reset or rename. Deleting the current preset makes the display clean, not
        the parameters. */
    bool isModified() const;

    /** Whether a (trimmed) name can become a preset file inside the preset folder: not empty,
        at most maxNameLength characters, no path separators or characters that file systems
        refuse (< > : " | ? *), no control characters, not starting with "." or "~", not ending
        with ".", and not a device name reserved on Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9). */
    static bool isValidPresetName (const juce::String& trimmedName);

    /** The folder this manager reads and writes. */
    const juce::File& getPresetFolder() const noexcept { return presetFolder; }

    // juce::AudioProcessorParameter::Listener
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

private:
    bool isInPresetFolder (const juce::File& file) const;
    juce::ValueTree captureOrDefault() const;
    /** The parameters' current values become the clean ones; clears the moved flag. */
    void markParametersClean();
    bool parametersDiffer() const;
    bool replaceParameters (const juce::XmlElement& parametersXml);

    juce::AudioProcessorValueTreeState& parameters;
    juce::String currentPresetName { "Init" };
    juce::File presetFolder;
    /** Set by any parameter change since the clean values were taken: only then are the
        values compared. */
    std::atomic<bool> parameterMoved { false };
    juce::ValueTree cleanDisplayState;

    /** A parameter's plain value as the processor keeps it, and its value when clean. */
    struct TrackedParameter
    {
        const std::atomic<float>* value = nullptr;
        float clean = 0.0f;
        /** Differences up to this count as none: a value set back through the 0..1 range may
            come back a few float steps off, far below any step a control or a host makes. */
        float tolerance = 0.0f;
    };
    std::vector<TrackedParameter> tracked;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
