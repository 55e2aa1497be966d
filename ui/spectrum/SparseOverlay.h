#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A static layer (drawn once into a transparent image) kept as the runs of its visible
    pixels, row by row, and blended onto an image on every frame. A layer of thin lines and
    a few labels covers a small share of its image: blending its runs costs a fraction of
    drawing it again (stroking, building edge tables, laying out text) or of blending the
    whole transparent image.

    The blend is JUCE's own (PixelRGB / PixelARGB::blend of a premultiplied pixel), so the
    result equals drawing the layer's image over the target with drawImageAt.

    Threads: message thread only (the view that owns it). */
class SparseOverlay
{
public:
    /** Keeps the visible pixels of an ARGB image (premultiplied); other formats keep nothing. */
    void capture (const juce::Image& layer);

    /** Blends the kept pixels onto an RGB or ARGB image of at least the captured size (other
        formats and smaller images are left as they are). */
    void blendOnto (juce::Image& target) const;

    void clear() noexcept;
    bool isEmpty() const noexcept { return runs.empty(); }
    juce::Rectangle<int> getCapturedBounds() const noexcept { return captured; }
    /** The number of kept pixels. */
    size_t size() const noexcept { return pixels.size(); }

private:
    struct Run
    {
        int x = 0, y = 0, length = 0;
        size_t first = 0; // index of its first pixel in pixels
    };

    template <typename DestPixel>
    void blendRuns (juce::Image::BitmapData& target) const;

    std::vector<Run> runs;
    std::vector<juce::PixelARGB> pixels;
    juce::Rectangle<int> captured;
};
