#pragma once

#include <juce_core/juce_core.h>

#include <string>

class IFftSettings;
class SettingsAccess;

/** What the preferences panel has stored: the settings file as it was when the panel opened,
    and the analysis values (FFT size, overlap, smoothing, decay, slope) that the analyser
    shortcuts have stored since.

    While the panel is open the spectrum view carries the panel's unsaved edits, so the
    shortcuts must not write the view's whole settings block: storeAnalysisChanges writes only
    the analysis keys whose live value moved since the last look. Reset writes at once, and
    Cancel after a Reset must leave the file as it was: putBack writes the file's bytes of the
    opening moment back, then the analysis values the shortcuts stored since. A key that
    something outside the panel writes between the Reset and the Cancel is put back with the
    rest.

    The bytes are kept as they were read and written back as they were, never interpreted;
    both happen under the settings lock. Message thread only. */
class StoredSettingsSnapshot
{
public:
    /** Reads the settings file once; the view's analysis values count as seen. */
    explicit StoredSettingsSnapshot (const IFftSettings& analysis);

    /** Stores, in one access, each analysis value that changed since the last look (the key
        a shortcut stepped), and keeps it as stored. */
    void storeAnalysisChanges (const IFftSettings& analysis);

    /** The file as it was when the panel opened, with the analysis values stored since. Does
        nothing when the file could not be read then (the store writes no such file either). */
    void putBack() const;

private:
    struct Analysis
    {
        int fftOrder = 0, overlapFactor = 0, smoothingMode = 0;
        float curveDecay = 0.0f, slopeDb = 0.0f;
    };

    static Analysis read (const IFftSettings& analysis);
    /** Sets each key of now whose value differs from before, as the settings block writes it. */
    static void writeChanges (SettingsAccess& access, const Analysis& now, const Analysis& before);

    enum class FileAtOpening
    {
        present,   // bytes holds it
        absent,    // no file: putting back removes one
        untouchable // unreadable or not a settings file: the store never writes it
    };

    FileAtOpening fileAtOpening = FileAtOpening::untouchable;
    std::string bytes;
    Analysis seenAtOpening;
    Analysis stored;

    JUCE_DECLARE_NON_COPYABLE (StoredSettingsSnapshot)
};
