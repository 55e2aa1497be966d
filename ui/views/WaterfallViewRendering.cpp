// The waterfall's picture: colour schemes, writing rows into the ring of rows, recolouring,
// and paint (the ring in two slices, then grid and labels).
#include "ui/views/WaterfallView.h"

#include <algorithm>
#include <cmath>

namespace
{
struct ColourStop
{
    float position;
    juce::uint8 red, green, blue;
};

// colourAt scans each table in order, so positions must rise; the first and last stops give the
// scale's ends.
constexpr ColourStop jetStops[] { { 0.00f, 0, 0, 0 },      { 0.15f, 0, 0, 160 },   { 0.35f, 0, 190, 200 },
                                  { 0.55f, 0, 200, 40 },   { 0.75f, 235, 220, 0 }, { 0.90f, 235, 40, 0 },
                                  { 1.00f, 255, 255, 255 } };
constexpr ColourStop fireStops[] { { 0.00f, 0, 0, 4 },      { 0.20f, 40, 11, 84 },    { 0.40f, 101, 21, 110 },
                                   { 0.60f, 159, 42, 99 },  { 0.75f, 212, 72, 66 },   { 0.88f, 245, 130, 32 },
                                   { 0.96f, 250, 187, 74 }, { 1.00f, 252, 255, 164 } };
constexpr ColourStop viridisStops[] { { 0.00f, 68, 1, 84 },    { 0.25f, 59, 82, 139 }, { 0.50f, 33, 145, 140 },
                                      { 0.75f, 94, 201, 98 },  { 1.00f, 253, 231, 37 } };
constexpr ColourStop monoStops[] { { 0.00f, 0, 0, 0 }, { 1.00f, 255, 255, 255 } };

// Finds the first stop from index 1 whose position is not below x, capped at the last, and blends
// it with the one before. With mono, x = 0.5 gives t = 0.5 and each channel round(255 x 0.5) =
// 128. An x outside 0..1 extrapolates from the end pair and the per-channel clamp keeps the result
// a valid byte.
template <size_t n>
juce::Colour colourAt (const ColourStop (&stops)[n], float x) noexcept
{
    size_t s = 1;

    while (s < n - 1 && stops[s].position < x)
        ++s;

    const auto& a = stops[s - 1];
    const auto& b = stops[s];
    const float span = b.position - a.position;
    // Two stops at one position would divide by zero; t = 0 takes the lower stop instead.
    const float t = span != 0.0f ? (x - a.position) / span : 0.0f;

    auto channel = [t] (juce::uint8 from, juce::uint8 to)
    {
        return (juce::uint8) std::clamp ((int) std::round ((float) from + ((float) to - (float) from) * t), 0, 255);
    };

    return juce::Colour (channel (a.red, b.red), channel (a.green, b.green), channel (a.blue, b.blue));
}

/** Index 0..255 of a value 0..1 in the colour table; -1 (no data) is handled by the caller. */
inline int lutIndex (float value) noexcept
{
    // Nearest index: 0.5 gives floor(128.0) = 128, and values above 1 or below 0 are pinned to 255
    // or 0.
    return std::clamp ((int) std::floor (value * 255.0f + 0.5f), 0, 255);
}

// Grid frequencies: every decade step from 10 Hz to 1 kHz, then every 500 Hz to 20 kHz.
std::vector<float> gridFrequencies()
{
    std::vector<float> frequencies;

    // Steps of 10 Hz up to 90, of 100 Hz up to 900, then of 500 Hz from 1 kHz to 20 kHz inclusive;
    // drawGridAndLabels keeps only those inside the axis.
    for (float f = 10.0f; f < 100.0f; f += 10.0f)
        frequencies.push_back (f);

    for (float f = 100.0f; f < 1000.0f; f += 100.0f)
        frequencies.push_back (f);

    for (float f = 1000.0f; f <= 20000.0f; f += 500.0f)
        frequencies.push_back (f);

    return frequencies;
}

struct FrequencyLabel
{
    float frequency;
    const char* text;
};

// Labelled lines, drawn at full grid alpha with the text under the plot; one outside the axis
// range is skipped, so at 48 kHz and order 11 (bin width 23.4 Hz) the 20 label vanishes.
constexpr FrequencyLabel labels[] { { 20.0f, "20" },    { 40.0f, "40" },    { 80.0f, "80" },   { 120.0f, "120" },
                                    { 200.0f, "200" },  { 500.0f, "500" },  { 1000.0f, "1k" }, { 2000.0f, "2k" },
                                    { 5000.0f, "5k" },  { 10000.0f, "10k" }, { 20000.0f, "20k" } };

constexpr float gridAlphaScale = 0.72f; // the fine grid is fainter than the labelled lines
constexpr float labelFontHeight = 12.0f;
constexpr int labelBoxWidth = 36;
constexpr int labelBoxHeight = 14;
constexpr int labelGap = 2;
} // namespace

juce::Colour WaterfallView::schemeColourAt (int scheme, float x) noexcept
{
    // Out-of-range schemes are clamped first: -3 gives jet, 8 gives mono.
    switch (std::clamp (scheme, 0, WaterfallColourScheme::count - 1))
    {
        case WaterfallColourScheme::fire: return colourAt (fireStops, x);
        case WaterfallColourScheme::viridis: return colourAt (viridisStops, x);
        case WaterfallColourScheme::mono: return colourAt (monoStops, x);
        default: return colourAt (jetStops, x);
    }
}

void WaterfallView::buildColourLut()
{
    // 256 samples at i / 255, so entry 0 is the scheme's first stop and entry 255 its last.
    for (int i = 0; i < 256; ++i)
        colourLut[(size_t) i] = schemeColourAt (colourScheme, (float) i / 255.0f).getPixelARGB();
}

void WaterfallView::writeRowFromColumns()
{
    const int width = imageWidth;
    const int height = imageHeight;

    // Skips the row when the image or columnDb no longer match the current size, e.g. after a
    // resize; rowsWritten then stays put, so the tick repaints nothing.
    if (! image.isValid() || width <= 0 || height <= 0 || (int) columnDb.size() != width
        || image.getWidth() != width || image.getHeight() != height)
        return;

    // The ring moves up by one: the new row replaces the oldest.
    writeRow = (writeRow - 1 + height) % height;

    // A column at -40 dB gives (-40 + 100) / 100 = 0.6, times brightness, clamped to 0..1:
    // brightness 2 makes it 1.
    const float range = maxDb - minDb;
    const bool valuesComplete = values.size() == (size_t) width * (size_t) height;
    // writeRow was just stepped back, wrapping from 0 to height - 1, so the newest row climbs
    // through the image. Values are stored only while they cover the whole image.
    float* rowValues = valuesComplete ? values.data() + (size_t) writeRow * (size_t) width : nullptr;

    juce::Image::BitmapData pixels (image, 0, writeRow, width, 1, juce::Image::BitmapData::writeOnly);

    for (int j = 0; j < width; ++j)
    {
        const float v = range > 0.0f ? std::clamp ((columnDb[(size_t) j] - minDb) / range * brightness, 0.0f, 1.0f) : 0.0f;

        if (rowValues != nullptr)
            rowValues[j] = v;

        // The image is RGB, so each ARGB table entry is written through a PixelRGB view of the
        // pixel.
        reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (j, 0))->set (colourLut[(size_t) lutIndex (v)]);
    }

    // Keeps the scaled copy's slot in step with the row just stored, without a full rebuild.
    if (scaledImage.isValid())
        paintScaledSlot (writeRow);

    ++rowsWritten;
}

void WaterfallView::rebuildScaledImage()
{
    constexpr float unscaledTolerance = 0.01f; // as updateRenderScale: closer to 1 is drawn 1:1

    const bool valuesComplete = imageWidth > 0 && imageHeight > 0 && values.size() == (size_t) imageWidth * (size_t) imageHeight;

    // No copy (paint draws the image itself) without a complete history, or when the scale is
    // within 0.01 of 1, not positive, NaN or infinite.
    if (! valuesComplete || ! image.isValid() || std::abs (renderScale - 1.0f) <= unscaledTolerance || ! (renderScale > 0.0f)
        || ! std::isfinite (renderScale))
    {
        scaledImage = {};
        scaledSlotTop.clear();
        scaledColumnSource.clear();
        return;
    }

    // At scale 1.4 a 600 x 350 image gives an 840 x 490 copy.
    const int width = std::max (1, juce::roundToInt ((float) imageWidth * renderScale));
    const int height = std::max (1, juce::roundToInt ((float) imageHeight * renderScale));

    scaledColumnSource.resize ((size_t) width);

    for (int x = 0; x < width; ++x)
        scaledColumnSource[(size_t) x] = std::min (imageWidth - 1, (int) (((float) x + 0.5f) / renderScale));

    scaledSlotTop.resize ((size_t) imageHeight + 1);

    // Slot r starts at round(r x scale): at 1.4 the tops are 0, 1, 3, 4, 6, so slots are
    // alternately 1 and 2 device rows tall.
    for (int r = 0; r <= imageHeight; ++r)
        scaledSlotTop[(size_t) r] = std::min (height, juce::roundToInt ((float) r * renderScale));

    // Pinned to the copy's height so the last slot reaches its bottom, whatever the rounding above
    // gave.
    scaledSlotTop.back() = height;
    scaledImage = juce::Image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());

    for (int r = 0; r < imageHeight; ++r)
        paintScaledSlot (r);
}

void WaterfallView::paintScaledSlot (int row)
{
    // Returns on a copy or slot table built for another size; at scales below 1 some slots own no
    // device rows and draw nothing.
    if (! scaledImage.isValid() || row < 0 || row >= imageHeight || scaledSlotTop.size() != (size_t) imageHeight + 1
        || values.size() != (size_t) imageWidth * (size_t) imageHeight)
        return;

    const int top = scaledSlotTop[(size_t) row];
    const int rows = scaledSlotTop[(size_t) row + 1] - top;

    if (rows <= 0)
        return;

    const int width = scaledImage.getWidth();
    const auto empty = background.getPixelARGB();
    const float* rowValues = values.data() + (size_t) row * (size_t) imageWidth;
    juce::Image::BitmapData pixels (scaledImage, 0, top, width, rows, juce::Image::BitmapData::writeOnly);

    for (int x = 0; x < width; ++x)
    {
        const float v = rowValues[scaledColumnSource[(size_t) x]];
        // -1 shows the current background, so blank history follows the theme.
        const auto colour = v < 0.0f ? empty : colourLut[(size_t) lutIndex (v)];

        for (int y = 0; y < rows; ++y)
            reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y))->set (colour);
    }
}

void WaterfallView::recolourImage()
{
    if (! image.isValid() || imageWidth <= 0 || imageHeight <= 0 || image.getWidth() != imageWidth
        || image.getHeight() != imageHeight || values.size() != (size_t) imageWidth * (size_t) imageHeight)
        return;

    const auto empty = background.getPixelARGB();
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < imageHeight; ++y)
    {
        const float* rowValues = values.data() + (size_t) y * (size_t) imageWidth;

        for (int x = 0; x < imageWidth; ++x)
        {
            const float v = rowValues[x];
            reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y))->set (v < 0.0f ? empty : colourLut[(size_t) lutIndex (v)]);
        }
    }

    for (int r = 0; scaledImage.isValid() && r < imageHeight; ++r)
        paintScaledSlot (r);
}

void WaterfallView::render (juce::Graphics& g)
{
    const bool hasPicture = image.isValid() && plotArea.getWidth() >= 1 && plotArea.getHeight() >= 1;

    // The picture covers the plot, so the background goes only around it (under a scale, the
    // device copy's edges may fall a device pixel inside the plot: its border is filled too).
    {
        juce::Graphics::ScopedSaveState state (g);

        if (hasPicture)
            g.excludeClipRegion (scaledImage.isValid() ? plotArea.reduced (1) : plotArea);

        g.fillAll (background);
    }

    if (! hasPicture)
        return;

    // The ring of rows in two slices: from the newest row to the image's end at the top,
    // then the rows above the newest one below them.
    g.setOpacity (1.0f);

    if (scaledImage.isValid())
    {
        // Device pixels placed on whole device pixels: the transform the context ends up
        // with is a plain translation, so the copy is not resampled.
        const float scale = renderScale;
        const int height = scaledImage.getHeight();
        const int width = scaledImage.getWidth();
        // The newest row's slot top splits the copy; with writeRow 0 the split is 0 and the second
        // slice is empty.
        const int split = scaledSlotTop[(size_t) writeRow];
        // Plot origin in device pixels, rounded so the translation is whole; scaled (1 / scale)
        // then cancels the context's own scale.
        const int x = juce::roundToInt ((float) plotArea.getX() * scale);
        const int y = juce::roundToInt ((float) plotArea.getY() * scale);

        auto drawSlice = [&] (int firstRow, int rows, int deviceY)
        {
            if (rows > 0)
                g.drawImageTransformed (scaledImage.getClippedImage ({ 0, firstRow, width, rows }),
                                        juce::AffineTransform::translation ((float) x, (float) deviceY).scaled (1.0f / scale));
        };

        drawSlice (split, height - split, y);
        drawSlice (0, split, y + height - split);
    }
    else
    {
        // Unscaled, the slices are plain copies. Under a transform the context was not
        // prepared for (a snapshot at another scale), nearest-pixel sampling keeps them
        // several times cheaper than smoothing.
        const int height = image.getHeight();
        const int width = image.getWidth();
        const int x = plotArea.getX();
        const int y = plotArea.getY();

        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        // E.g. height 350 and writeRow 349: row 349 alone goes first, then rows 0 to 348 below it.
        g.drawImage (image, x, y, width, height - writeRow, 0, writeRow, width, height - writeRow);

        if (writeRow > 0)
            g.drawImage (image, x, y + height - writeRow, width, writeRow, 0, 0, width, writeRow);
    }

    drawGridAndLabels (g);
}

void WaterfallView::drawGridAndLabels (juce::Graphics& g) const
{
    const int plotX = plotArea.getX();
    const int plotY = plotArea.getY();
    const int plotW = plotArea.getWidth();
    const int plotH = plotArea.getHeight();
    const float width = (float) plotW;

    auto inRange = [this] (float f) { return f >= axis.minFrequency && f <= axis.maxFrequency; };

    static const std::vector<float> grid = gridFrequencies();
    // Fine lines use 0.72 of the grid colour's alpha: 200 becomes 144.
    const auto fineAlpha = (juce::uint8) std::min (255, juce::roundToInt (gridColour.getAlpha() * gridAlphaScale));
    g.setColour (gridColour.withAlpha (fineAlpha));

    for (float f : grid)
        if (inRange (f))
            g.fillRect (plotX + juce::roundToInt (axis.frequencyToX (f, width)), plotY, 1, plotH);

    g.setFont (juce::Font (labelFontHeight));

    for (const auto& label : labels)
    {
        if (! inRange (label.frequency))
            continue;

        // Placed by log2 over the axis span: with minFrequency 20, 9.97 octaves and a 600-pixel
        // plot, 1 kHz lands at log2 (50) / 9.97 x 600 ≈ 340; a zero span puts every label at the
        // left edge.
        const float position = axis.octaves != 0.0f ? std::log2 (label.frequency / axis.minFrequency) / axis.octaves * width : 0.0f;
        const float x = (float) plotX + position;

        g.setColour (gridColour);
        g.fillRect (juce::roundToInt (x), plotY, 1, plotH);
        g.setColour (labelColour);
        // false: a label too wide for its box is not shortened with an ellipsis.
        g.drawText (label.text, (int) x - labelBoxWidth / 2, plotY + plotH + labelGap, labelBoxWidth, labelBoxHeight,
                    juce::Justification::centred, false);
    }
}
