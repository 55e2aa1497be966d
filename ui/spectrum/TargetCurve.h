#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <utility>
#include <vector>

/** The bin grid of a spectrum: bin i lies at i * sampleRate / fftSize Hz. */
struct SpectrumBinLayout
{
    int fftSize = 0;
    double sampleRate = 44100.0;
    int numBins = 0;

    bool operator== (const SpectrumBinLayout&) const = default;
};

/** The loaded target curve of the spectrum view: the two level arrays of a target-curve
    file with the bin grid the file records, and the cached drawing of those curves.

    The file's levels belong to the file's bin grid. Before they are drawn they are mapped
    by frequency onto the view's current grid (mapLevelsToLayout), so a curve saved at
    another FFT size or sample rate still sits at the frequencies it was measured at.

    Threads: message thread only (it is a member of the view). */
struct TargetCurve
{
    /** Draws a level array into a path: (path, levels, width, height, fill, y offset). */
    using PathBuilder = std::function<void (juce::Path&, const std::vector<float>&, float, float, bool, float)>;

    /** A curve area of the plot: (y offset, height). */
    using Area = std::pair<float, float>;

    // The file's contents; `loaded` only after a file was read and accepted.
    bool loaded = false;
    std::vector<float> primaryDb;   // dB, one value per bin of the file's grid
    std::vector<float> secondaryDb; // dB
    int fftSize = 0;
    int numBins = 0;
    double sampleRate = 44100.0;

    // Drawing cache.
    juce::Path primaryPath, secondaryPath;       // plot coordinates, not closed
    juce::Path primaryDashes, secondaryDashes;   // dashed outlines of the two paths
    juce::Image targetImage;                     // both dashed curves at plot size
    bool targetImageDirty = true;
    juce::Colour imagePrimaryColour, imageSecondaryColour;
    bool imagePrimaryVisible = false, imageSecondaryVisible = false;

    // Geometry and bin grid the paths were built for (-1: never built).
    float pathWidth = -1.0f;
    float pathPrimaryHeight = -1.0f, pathPrimaryOffset = 0.0f;
    float pathSecondaryHeight = -1.0f, pathSecondaryOffset = 0.0f;
    SpectrumBinLayout pathLayout;

    static constexpr float dashStrokeWidth = 1.2f;
    static constexpr float dashOn = 4.0f, dashOff = 3.0f; // px

    /** Forgets the curve and everything drawn from it; the next updatePaths rebuilds all. */
    void reset();

    /** The grid the file's levels belong to. */
    SpectrumBinLayout fileLayout() const noexcept { return { fftSize, sampleRate, numBins }; }

    /** Rebuilds the paths and their dashes for a plot of `width` and the two curve areas,
        with the levels mapped onto `viewLayout` (the view's current bin grid). Does nothing
        when nothing is loaded, the plot is empty, or nothing changed since the last build. */
    void updatePaths (float width, Area primaryArea, Area secondaryArea, const PathBuilder& builder,
                      const SpectrumBinLayout& viewLayout);

    /** The levels of `from` (one value per bin of the grid `source`) at the bin frequencies
        of the grid `target`. Where a target bin is wider than a source bin the largest source
        value inside it is taken, so a narrow peak survives; where it is narrower the value is
        interpolated linearly between the two nearest source bins. The result stops at the
        last target bin at or below the source's highest bin frequency (no level is invented
        above it), and is empty when either grid is unusable. */
    static std::vector<float> mapLevelsToLayout (const std::vector<float>& from, const SpectrumBinLayout& source,
                                                 const SpectrumBinLayout& target);
};
