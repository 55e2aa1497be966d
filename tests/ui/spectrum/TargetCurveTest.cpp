#include "ui/spectrum/TargetCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
double binFrequency (const SpectrumBinLayout& layout, int bin)
{
    return bin * layout.sampleRate / layout.fftSize;
}

/** Levels that are a known function of frequency on a grid: 1 dB per 100 Hz. */
std::vector<float> rampOver (const SpectrumBinLayout& layout)
{
    std::vector<float> levels;

    for (int i = 0; i < layout.numBins; ++i)
        levels.push_back ((float) (binFrequency (layout, i) / 100.0));

    return levels;
}

SpectrumBinLayout grid (double rate, int fftSize)
{
    return { fftSize, rate, fftSize / 2 + 1 };
}
} // namespace

TEST (TargetCurve, LevelsAreMappedByFrequency)
{
    const struct { SpectrumBinLayout from, to; } cases[] = {
        { grid (48000.0, 8192), grid (44100.0, 4096) },   // coarser target: widest source value in each bin
        { grid (44100.0, 4096), grid (48000.0, 8192) },   // finer target: interpolated
        { grid (44100.0, 1024), grid (96000.0, 16384) },
        { grid (192000.0, 16384), grid (44100.0, 256) },
        { grid (48000.0, 4096), grid (48000.0, 4096) },
    };

    for (const auto& c : cases)
    {
        const auto mapped = TargetCurve::mapLevelsToLayout (rampOver (c.from), c.from, c.to);
        ASSERT_FALSE (mapped.empty());

        // A ramp maps onto itself at the target's frequencies, up to half a target bin where the
        // widest source value of the bin is taken (1 dB per 100 Hz, plus float rounding).
        const double targetBinHz = c.to.sampleRate / c.to.fftSize;
        const double sourceBinHz = c.from.sampleRate / c.from.fftSize;
        const double tolerance = (targetBinHz > sourceBinHz ? 0.5 * targetBinHz / 100.0 : 0.0) + 1.0e-3;

        for (int k = 0; k < (int) mapped.size(); ++k)
            ASSERT_NEAR (mapped[(size_t) k], binFrequency (c.to, k) / 100.0, tolerance) << "bin " << k;

        // Every target bin up to the source's top frequency is there, none above it.
        const double sourceTop = binFrequency (c.from, c.from.numBins - 1);
        const auto expectedCount = std::min (c.to.numBins, (int) std::floor (sourceTop / targetBinHz + 1.0e-9) + 1);
        EXPECT_EQ ((int) mapped.size(), expectedCount);
    }
}

TEST (TargetCurve, NarrowPeakSurvivesAtItsFrequency)
{
    // A peak held at 48 kHz / 8192 in the bin of 1001.95 Hz, drawn at 44.1 kHz / 4096: it must land
    // in the bin nearest 1001.95 Hz (bin 93, 1001.29 Hz), not at bin 171 as a bin-by-bin copy would.
    const auto from = grid (48000.0, 8192);
    const auto to = grid (44100.0, 4096);
    std::vector<float> levels ((size_t) from.numBins, -100.0f);
    levels[171] = -6.0f;

    const auto mapped = TargetCurve::mapLevelsToLayout (levels, from, to);
    const auto peak = std::max_element (mapped.begin(), mapped.end()) - mapped.begin();

    EXPECT_EQ (peak, 93);
    EXPECT_FLOAT_EQ (mapped[93], -6.0f);
    EXPECT_EQ (std::count (mapped.begin(), mapped.end(), -6.0f), 1);
}

TEST (TargetCurve, UnusableGridsGiveNoLevels)
{
    const std::vector<float> levels (5, -1.0f);
    const auto good = grid (48000.0, 8);

    EXPECT_TRUE (TargetCurve::mapLevelsToLayout (levels, { 0, 48000.0, 5 }, good).empty());
    EXPECT_TRUE (TargetCurve::mapLevelsToLayout (levels, { 8, 0.0, 5 }, good).empty());
    EXPECT_TRUE (TargetCurve::mapLevelsToLayout (levels, good, { 8, std::nan (""), 5 }).empty());
    EXPECT_TRUE (TargetCurve::mapLevelsToLayout ({}, good, good).empty());
}

TEST (TargetCurve, PathsAreBuiltOnceForAGeometryAndGrid)
{
    TargetCurve curve;
    curve.reset();

    int builds = 0;
    std::vector<std::vector<float>> seen;
    const TargetCurve::PathBuilder builder = [&] (juce::Path& path, const std::vector<float>& levels, float width,
                                                  float height, bool fill, float offset)
    {
        ++builds;
        EXPECT_FALSE (fill);
        seen.push_back (levels);
        path.clear();
        path.startNewSubPath (0.0f, offset);
        path.lineTo (width, offset + height);
    };

    const auto view = grid (44100.0, 4096);
    curve.updatePaths (800.0f, { 0.0f, 300.0f }, { 0.0f, 300.0f }, builder, view);
    EXPECT_EQ (builds, 0) << "nothing loaded";

    curve.loaded = true;
    curve.fftSize = 8192;
    curve.sampleRate = 48000.0;
    curve.numBins = 4097;
    curve.primaryDb = rampOver (grid (48000.0, 8192));
    curve.secondaryDb = curve.primaryDb;

    curve.updatePaths (800.0f, { 0.0f, 300.0f }, { 0.0f, 300.0f }, builder, view);
    ASSERT_EQ (builds, 2);
    EXPECT_EQ (seen[0], TargetCurve::mapLevelsToLayout (curve.primaryDb, curve.fileLayout(), view));
    EXPECT_FALSE (curve.primaryDashes.isEmpty());
    EXPECT_FALSE (curve.secondaryDashes.isEmpty());
    EXPECT_TRUE (curve.targetImageDirty);

    curve.targetImageDirty = false;
    curve.updatePaths (800.0f, { 0.0f, 300.0f }, { 0.0f, 300.0f }, builder, view);
    EXPECT_EQ (builds, 2) << "same geometry and grid";
    EXPECT_FALSE (curve.targetImageDirty);

    curve.updatePaths (800.0f, { 0.0f, 150.0f }, { 150.0f, 150.0f }, builder, view);
    EXPECT_EQ (builds, 4) << "split view";

    curve.updatePaths (800.0f, { 0.0f, 150.0f }, { 150.0f, 150.0f }, builder, grid (44100.0, 2048));
    EXPECT_EQ (builds, 6) << "new FFT size";

    curve.updatePaths (0.0f, { 0.0f, 150.0f }, { 150.0f, 150.0f }, builder, view);
    EXPECT_EQ (builds, 6) << "empty plot";

    curve.reset();
    EXPECT_TRUE (curve.primaryPath.isEmpty() && curve.primaryDashes.isEmpty());
    EXPECT_EQ (curve.pathWidth, -1.0f);
    EXPECT_EQ (curve.sampleRate, 44100.0);
    EXPECT_EQ (curve.primaryDb.capacity(), 0u);
}
