/*
 * Scans an ARGB layer row by row into runs of consecutive pixels with non-zero alpha, storing
 * their pixels in one flat vector that each run indexes by its first pixel, and later blends those
 * runs onto a target at the same coordinates. capture clears first, so each capture replaces the
 * previous one.
 */
#include "ui/spectrum/SparseOverlay.h"

void SparseOverlay::clear() noexcept
{
    runs.clear();
    pixels.clear();
    captured = {};
}

void SparseOverlay::capture (const juce::Image& layer)
{
    clear();

    if (! layer.isValid() || layer.getFormat() != juce::Image::ARGB)
        return;

    captured = layer.getBounds();
    const juce::Image::BitmapData source (layer, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < source.height; ++y)
    {
        const auto* row = source.getLinePointer (y);
        int x = 0;

        while (x < source.width)
        {
            const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (row + x * source.pixelStride);

            if (pixel->getAlpha() == 0)
            {
                ++x;
                continue;
            }

            // A run starts at its first visible pixel; first is the index its pixels take in
            // pixels, because they are appended contiguously.
            Run run { x, y, 0, pixels.size() };

            for (; x < source.width; ++x)
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*> (row + x * source.pixelStride);

                if (p->getAlpha() == 0)
                    break;

                pixels.push_back (*p);
                ++run.length;
            }

            runs.push_back (run);
        }
    }
}

template <typename DestPixel>
void SparseOverlay::blendRuns (juce::Image::BitmapData& target) const
{
    for (const auto& run : runs)
    {
        auto* dest = target.getPixelPointer (run.x, run.y);
        const auto* source = pixels.data() + run.first;

        for (int i = 0; i < run.length; ++i, dest += target.pixelStride)
            reinterpret_cast<DestPixel*> (dest)->blend (source[i]);
    }
}

void SparseOverlay::blendOnto (juce::Image& target) const
{
    // The size check keeps every run's coordinates inside the target, since the runs came from an
    // image of the captured bounds.
    if (runs.empty() || ! target.isValid() || target.getWidth() < captured.getWidth()
        || target.getHeight() < captured.getHeight())
        return;

    juce::Image::BitmapData data (target, juce::Image::BitmapData::readWrite);

    if (target.getFormat() == juce::Image::RGB)
        blendRuns<juce::PixelRGB> (data);
    else if (target.getFormat() == juce::Image::ARGB)
        blendRuns<juce::PixelARGB> (data);
}
