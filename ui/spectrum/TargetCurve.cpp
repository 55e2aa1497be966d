/*
 * Holds the target curve read from a file: its levels, the bin grid they were measured on, and the
 * paths and dashed outlines drawn from them. `reset` frees all of it. `updatePaths` rebuilds only
 * when the plot geometry or the view's bin grid changed since the last build. It maps each level
 * array onto the view's grid with `mapLevelsToLayout`, draws it through the caller's PathBuilder,
 * strokes it into dashes and flags the cached image for redrawing. The mapping takes peaks where a
 * view bin covers several file bins, and interpolates linearly where it falls between them.
 */
#include "ui/spectrum/TargetCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
bool usable (const SpectrumBinLayout& layout) noexcept
{
    // `isfinite` rejects NaN and infinite rates. The positive checks keep the bin-width ratio free
    // of division by zero.
    return layout.fftSize > 0 && layout.numBins > 0 && std::isfinite (layout.sampleRate) && layout.sampleRate > 0.0;
}

bool sameFloat (float a, float b) noexcept
{
    // A tolerant comparison, so tiny float differences in the geometry do not force a rebuild.
    return juce::approximatelyEqual (a, b);
}

void makeDashes (const juce::Path& source, juce::Path& dashes)
{
    dashes.clear();

    if (source.isEmpty())
        return;

    const float pattern[] = { TargetCurve::dashOn, TargetCurve::dashOff };
    // Produces the outline of a 1.2 px stroke dashed 4 px on, 3 px off, along the source path.
    juce::PathStrokeType (TargetCurve::dashStrokeWidth)
        .createDashedStroke (dashes, source, pattern, 2, juce::AffineTransform(), 1.0f);
}
} // namespace

void TargetCurve::reset()
{
    loaded = false;
    // Swapping with an empty vector releases the memory, which `clear()` would keep.
    std::vector<float>().swap (primaryDb);
    std::vector<float>().swap (secondaryDb);
    fftSize = 0;
    numBins = 0;
    sampleRate = 44100.0;

    primaryPath.clear();
    secondaryPath.clear();
    primaryDashes.clear();
    secondaryDashes.clear();
    targetImage = {};
    targetImageDirty = true;
    // A width of -1 can never match, because `updatePaths` requires a positive width. The next
    // build therefore always runs. Colours and visibility flags are left as they were.
    pathWidth = -1.0f;
    pathPrimaryHeight = -1.0f;
    pathPrimaryOffset = 0.0f;
    pathSecondaryHeight = -1.0f;
    pathSecondaryOffset = 0.0f;
    pathLayout = {};
}

void TargetCurve::updatePaths (float width, Area primaryArea, Area secondaryArea, const PathBuilder& builder,
                               const SpectrumBinLayout& viewLayout)
{
    const auto [primaryOffset, primaryHeight] = primaryArea;
    const auto [secondaryOffset, secondaryHeight] = secondaryArea;

    // The negated comparisons also reject NaN width or height. The secondary height is not
    // checked.
    if (! loaded || ! builder || ! (width > 0.0f) || ! (primaryHeight > 0.0f))
        return;

    // Unchanged geometry and grid mean the cached paths, dashes and image are still valid.
    if (sameFloat (width, pathWidth) && sameFloat (primaryHeight, pathPrimaryHeight)
        && sameFloat (primaryOffset, pathPrimaryOffset) && sameFloat (secondaryHeight, pathSecondaryHeight)
        && sameFloat (secondaryOffset, pathSecondaryOffset) && viewLayout == pathLayout)
        return;

    pathWidth = width;
    pathPrimaryHeight = primaryHeight;
    pathPrimaryOffset = primaryOffset;
    pathSecondaryHeight = secondaryHeight;
    pathSecondaryOffset = secondaryOffset;
    pathLayout = viewLayout;

    // Both curves are drawn unfilled. An empty secondary array maps to an empty vector and is
    // passed to the builder as it is.
    builder (primaryPath, mapLevelsToLayout (primaryDb, fileLayout(), viewLayout), width, primaryHeight, false,
             primaryOffset);
    builder (secondaryPath, mapLevelsToLayout (secondaryDb, fileLayout(), viewLayout), width, secondaryHeight, false,
             secondaryOffset);

    makeDashes (primaryPath, primaryDashes);
    makeDashes (secondaryPath, secondaryDashes);
    // The image is redrawn from the new dashes when it is next needed.
    targetImageDirty = true;
}

std::vector<float> TargetCurve::mapLevelsToLayout (const std::vector<float>& from, const SpectrumBinLayout& source,
                                                   const SpectrumBinLayout& target)
{
    std::vector<float> result;

    if (! usable (source) || ! usable (target) || from.empty())
        return result;

    // The array length and the recorded bin count can disagree, and only the smaller one is used.
    const int sourceBins = std::min ((int) from.size(), source.numBins);

    // On the same grid the levels are copied as they are, cut to the target's bin count. The
    // sample rates are compared exactly.
    if (source.fftSize == target.fftSize && source.sampleRate == target.sampleRate)
    {
        result.assign (from.begin(), from.begin() + std::min (sourceBins, target.numBins));
        return result;
    }

    // Width of one target bin, counted in source bins.
    const double ratio = (target.sampleRate / target.fftSize) / (source.sampleRate / source.fftSize);
    // Positions a hair past the last source bin still count as on it (rounding of the ratio).
    const double lastPosition = (double) (sourceBins - 1) + 1.0e-9;
    result.reserve ((size_t) target.numBins);

    for (int k = 0; k < target.numBins; ++k)
    {
        // Target bin k sits at this fractional index on the source grid.
        const double position = k * ratio;

        if (position > lastPosition)
            break;

        if (ratio > 1.0)
        {
            // Takes the source bins within half a target bin on each side. With ratio 2 and k = 3,
            // the position is 6 and bins 5..7 are searched. With k = 0, the start is clamped to
            // bin 0.
            const int first = std::max (0, (int) std::ceil (position - 0.5 * ratio));
            const int last = std::min (sourceBins - 1, (int) std::floor (position + 0.5 * ratio));
            // When `first` lies past the last source bin, the loop does not run and the last bin's
            // value is used.
            float peak = from[(size_t) std::min (first, sourceBins - 1)];

            for (int i = first + 1; i <= last; ++i)
                peak = std::max (peak, from[(size_t) i]);

            result.push_back (peak);
        }
        else
        {
            // With ratio 0.5 and k = 3, the position is 1.5, giving the value halfway between bins
            // 1 and 2. At the top bin, `above` equals `below`.
            const int below = std::min ((int) position, sourceBins - 1);
            const int above = std::min (below + 1, sourceBins - 1);
            const auto fraction = (float) (position - below);
            result.push_back (from[(size_t) below] + fraction * (from[(size_t) above] - from[(size_t) below]));
        }
    }

    return result;
}
