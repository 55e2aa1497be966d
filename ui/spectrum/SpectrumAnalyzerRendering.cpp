// SpectrumAnalyzer: composing a frame (background, glow, curve layer), the six curve layers,
// theme colours and layout. Message thread only.
#include "ui/spectrum/SpectrumAnalyzer.h"

#include "engine/SettingsStore.h"
#include "ui/look/Fonts.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/CurveLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace
{
// The glow grows from the plot's left edge and fades to transparent toward the right.
constexpr juce::uint32 glowArgb = 0xffff4400;     // orange, strongest at the plot's left edge
constexpr float glowWidthShare = 0.18f;          // of the plot width at full level
constexpr float glowAlpha = 0.45f;
// With high DPI on, the curve layer gets at least 1.5 pixels per logical pixel.
constexpr float highDpiMinimumScale = 1.5f;      // the curve layer's resolution with high DPI on
constexpr juce::uint8 ghostFillAlpha = 0x14;
constexpr juce::uint8 ghostStrokeAlpha = 0x59;
constexpr float solidFillAlpha = 0.5f;           // times the brightness
constexpr float gradientTopAlpha = 0.3f;         // times the brightness
// Caps the fill-gradient image height; taller plots stretch the image instead.
constexpr int maxGradientRows = 512;
constexpr float holdWhiteShare = 0.45f;          // peak-hold colours are lightened toward white
constexpr float holdAlpha = 0.8f;                // times the brightness
// 256 segments, so each reference line is sampled at 257 points across the plot.
constexpr int referenceSamples = 256;            // segments of a reference line
constexpr juce::uint8 referenceLineAlpha = 0xd9;
constexpr juce::uint8 referenceLabelAlpha = 0xe6;
// Labels are ordered by each line's level at 3% of the plot width.
constexpr float referenceLabelKeyX = 0.03f;      // labels stack in the order of the lines here
constexpr float referenceLabelRowStep = 17.0f;
constexpr float targetDashWidth = 1.2f;
constexpr float targetAlpha = 0.7f;

// Takes alpha on the 0-255 scale and clamps it to 255 above, so a product above full opacity
// saturates.
juce::Colour withAlphaByte (juce::Colour c, float alpha)
{
    return c.withAlpha ((juce::uint8) std::min (255, juce::roundToInt (alpha)));
}
} // namespace

// A size change invalidates the background and curve layer; the fullscreen button stays 24 px
// square, 50 px in from the right and 28 px down.
void SpectrumAnalyzer::resized()
{
    rebuildBackground();
    curveLayerDirty = true;
    fullscreenButton.setBounds (getWidth() - 50, 28, 24, 24);
}

void SpectrumAnalyzer::setFullscreenButtonState (bool on)
{
    fullscreenButton.setToggleState (on, juce::dontSendNotification);
}

// Takes every colour from the current theme, then lets loadTraceColours apply the trace colours
// from settings before the caches are invalidated.
void SpectrumAnalyzer::applyThemeColours()
{
    backgroundColour = juce::Colour (ThemeColours::background);
    gridColour = juce::Colour (ThemeColours::surface).withAlpha ((juce::uint8) 0x80);
    labelColour = juce::Colour (ThemeColours::mutedText);
    auditionColour = juce::Colour (ThemeColours::strongText);
    primaryColour = juce::Colour (ThemeColours::primaryTrace);
    secondaryColour = juce::Colour (ThemeColours::secondaryTrace);
    referencePrimaryColour = juce::Colour (ThemeColours::referencePrimary);
    referenceSecondaryColour = juce::Colour (ThemeColours::referenceSecondary);
    fullscreenButton.accentColour = ThemeColours::accent;

    {
        // The settings access lives only inside this block.
        auto access = openSettings();
        loadTraceColours (access, *this, ThemeColours::theme);
    }

    // Each cached image was drawn with the old colours, so all of them are marked for redraw.
    rebuildBackground();
    curveLayerDirty = true;
    referenceLinesDirty = true;
    repaint();
}

// Draws either one composed opaque frame, or the background, glow and curve layer separately; the
// overlays go on top in both cases.
void SpectrumAnalyzer::render (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();

    // A missing background, or a changed render scale as updateRenderScale reports it, rebuilds
    // the background and forces new curves.
    if (! backgroundImage.isValid() || updateRenderScale (renderScale))
    {
        rebuildBackground();
        curveLayerDirty = true;
    }

    const float layerScale = curveLayerScale();

    if (canComposeFrame (layerScale))
    {
        // Everything but the overlays is one opaque image, composed again only when the
        // curves, the glow or the background changed.
        if (curveLayerDirty || ! frameImage.isValid() || ! backdropImage.isValid() || ! std::equal_to<float>() (frameGlowLevel, glowLevel))
            composeFrame (layerScale);

        // The frame has the layer's pixel size and is scaled to the component's logical size here.
        g.drawImage (frameImage, 0, 0, width, height, 0, 0, frameImage.getWidth(), frameImage.getHeight());
        drawOverlays (g);
        return;
    }

    // The fallback path releases the composed images so they are built fresh if composition
    // returns.
    frameImage = {};
    backdropImage = {};
    g.fillAll (backgroundColour);

    if (backgroundImage.isValid())
        drawImageScaled (g, backgroundImage, 0, 0, width, height);

    drawGlow (g);

    if (curveLayerDirty || ! curveLayer.isValid())
        renderCurveLayer();

    if (curveLayer.isValid())
        g.drawImage (curveLayer, 0, 0, width, height, 0, 0, curveLayer.getWidth(), curveLayer.getHeight());

    drawOverlays (g);
}

// Nothing is drawn at or below glowVisibleLevel. Example: level 1 on a 1000 px wide plot gives a
// 180 px band starting at 0.45 alpha.
void SpectrumAnalyzer::drawGlow (juce::Graphics& g)
{
    if (glowLevel > glowVisibleLevel)
    {
        const float glowWidth = plotBounds.getWidth() * glowWidthShare * glowLevel;
        const juce::Colour orange (glowArgb);
        g.setGradientFill (juce::ColourGradient (orange.withAlpha (glowLevel * glowAlpha), plotBounds.getX(), 0.0f,
                                                 orange.withAlpha (0.0f), plotBounds.getX() + glowWidth, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (plotBounds.getX(), plotBounds.getY(), glowWidth, plotBounds.getHeight()));
    }
}

// Example: high DPI on, display scale 2 and component factor 1 gives max(1.5, 2) = 2, then min(2,
// 2) = 2; high DPI off gives 1.
float SpectrumAnalyzer::curveLayerScale() const
{
    // With high DPI the layer follows the display up to its real resolution; without, it
    // never has more pixels than the component has logical pixels.
    const float displayScale = getDisplayScale();
    const float base = highDpi ? std::max (highDpiMinimumScale, displayScale) : 1.0f;
    return std::min (base, juce::Component::getApproximateScaleFactorForComponent (this) * displayScale);
}

// Each side is rounded to the nearest pixel and is at least 1.
juce::Rectangle<int> SpectrumAnalyzer::curveLayerSize (float layerScale) const
{
    return { std::max (1, (int) std::nearbyint ((float) getWidth() * layerScale)),
             std::max (1, (int) std::nearbyint ((float) getHeight() * layerScale)) };
}

// Switching modes marks the curves dirty so the next paint rebuilds them in the chosen mode.
void SpectrumAnalyzer::setFrameComposition (bool on)
{
    frameComposition = on;
    curveLayerDirty = true;
    repaint();
}

// Composition needs the curve layer's pixel size to equal the background's, since composeFrame
// copies the background's rows one for one and draws the curves at layerScale into the same image.
bool SpectrumAnalyzer::canComposeFrame (float layerScale) const
{
    return frameComposition && backgroundImage.isValid() && getWidth() >= 1 && getHeight() >= 1 && layerScale > 0.0f
        && curveLayerSize (layerScale) == backgroundImage.getBounds();
}

// Copies the opaque backdrop into the frame row by row, then draws the glow and the curve layers
// onto it.
void SpectrumAnalyzer::composeFrame (float layerScale)
{
    // The separate curve layer is not used on this path, so its memory is released.
    curveLayer = {};
    const auto size = backgroundImage.getBounds();

    // The backdrop flattens the background image onto the background colour, so the frame starts
    // fully opaque.
    if (! backdropImage.isValid() || backdropImage.getBounds() != size)
    {
        backdropImage = juce::Image (juce::Image::RGB, size.getWidth(), size.getHeight(), false, juce::NativeImageType());
        juce::Graphics bg (backdropImage);
        bg.fillAll (backgroundColour);
        bg.drawImageAt (backgroundImage, 0, 0);
    }

    if (! frameImage.isValid() || frameImage.getBounds() != size)
        frameImage = juce::Image (juce::Image::RGB, size.getWidth(), size.getHeight(), false, juce::NativeImageType());

    {
        const juce::Image::BitmapData from (backdropImage, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (frameImage, juce::Image::BitmapData::writeOnly);
        // Only the pixel bytes of a row are copied; copying row by row keeps any line padding from
        // shifting the rows.
        const auto rowBytes = (size_t) (size.getWidth() * from.pixelStride);

        for (int y = 0; y < size.getHeight(); ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), rowBytes);
    }

    juce::Graphics g (frameImage);
    g.addTransform (juce::AffineTransform::scale (layerScale));
    drawGlow (g);
    // Clipped to the plot so curves never paint over the axes; the glow is drawn before this clip.
    g.reduceClipRegion (plotBounds.toNearestInt());

    // Reference lines come from their own cached image instead of being stroked again on each
    // frame.
    for (const int id : curveDrawOrder)
    {
        if (id == CurveLayer::referenceLines)
            blendReferenceLines (layerScale);
        else
            drawLayer (g, id);
    }

    // Records the glow level this frame was built with, for render's change test.
    frameGlowLevel = glowLevel;
    curveLayerDirty = false;
}

void SpectrumAnalyzer::blendReferenceLines (float layerScale)
{
    // The lines do not move with the audio: stroking twelve of them and laying out their
    // labels on every frame cost more than the live curves.
    updateReferenceOutlines (layerScale);

    // The cache is rebuilt when the lines were marked dirty, their outline key changed, or the
    // frame's size no longer matches.
    if (referenceLinesDirty || referenceLinesCacheKey != referenceOutlineKey
        || referenceLinesCache.getCapturedBounds() != frameImage.getBounds())
    {
        // A transparent image, so only the strokes and labels show when it is blended onto the
        // frame.
        juce::Image layer (juce::Image::ARGB, frameImage.getWidth(), frameImage.getHeight(), true, juce::SoftwareImageType());

        {
            juce::Graphics g (layer);
            g.addTransform (juce::AffineTransform::scale (layerScale));
            g.reduceClipRegion (plotBounds.toNearestInt());
            drawReferenceLines (g);
        }

        referenceLinesCache.capture (layer);
        referenceLinesCacheKey = referenceOutlineKey;
        referenceLinesDirty = false;
    }

    referenceLinesCache.blendOnto (frameImage);
}

// Redraws every curve layer into one transparent image the size of the component times the layer
// scale.
void SpectrumAnalyzer::renderCurveLayer()
{
    // An empty component has nothing to draw, so the layer is dropped.
    if (getWidth() < 1 || getHeight() < 1)
    {
        curveLayer = {};
        return;
    }

    const float scale = curveLayerScale();

    // Written as a negated test so a NaN scale also returns.
    if (! (scale > 0.0f))
        return;

    const auto size = curveLayerSize (scale);

    // An image of the right size is cleared and reused instead of allocated again.
    if (curveLayer.isValid() && curveLayer.getBounds() == size)
        curveLayer.clear (curveLayer.getBounds());
    else
        curveLayer = juce::Image (juce::Image::ARGB, size.getWidth(), size.getHeight(), true, juce::NativeImageType());

    juce::Graphics g (curveLayer);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (plotBounds.toNearestInt());

    for (const int id : curveDrawOrder)
        drawLayer (g, id);

    curveLayerDirty = false;
}

void SpectrumAnalyzer::drawLayer (juce::Graphics& g, int id)
{
    switch (id)
    {
        case CurveLayer::ghost:
            // The ghost pair is skipped whenever the primary ghost path is empty; secondary is
            // drawn first so primary ends up on top.
            if (ghostVisible && ! ghost.primaryPath.isEmpty())
            {
                if (secondaryVisible)
                    drawGhostCurve (g, ghost.secondaryPath, ghostSecondaryColour());

                if (primaryVisible)
                    drawGhostCurve (g, ghost.primaryPath, ghostPrimaryColour());
            }
            break;

        case CurveLayer::primary:
            if (primaryVisible)
                drawLiveCurve (g, primaryPath, livePrimaryColour());
            break;

        case CurveLayer::secondary:
            if (secondaryVisible)
                drawLiveCurve (g, secondaryPath, liveSecondaryColour());
            break;

        case CurveLayer::peakHold: drawPeakHold (g); break;
        case CurveLayer::referenceLines: drawReferenceLines (g); break;
        case CurveLayer::targetCurve: drawTargetCurve (g); break;
        // An unknown id draws nothing.
        default: break; // an unknown id draws nothing
    }
}

// A faint fill under a faint 1 px outline.
void SpectrumAnalyzer::drawGhostCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    if (path.isEmpty())
        return;

    const auto toPlot = juce::AffineTransform::translation (plotBounds.getX(), plotBounds.getY());
    g.setColour (colour.withAlpha (ghostFillAlpha));
    g.fillPath (path, toPlot);
    g.setColour (colour.withAlpha (ghostStrokeAlpha));
    g.strokePath (path, juce::PathStrokeType (1.0f), toPlot);
}

// Fill mode 2 fills solid and mode 1 fills with the cached gradient; any other mode has no fill,
// and the 1 px stroke is always drawn.
void SpectrumAnalyzer::drawLiveCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
{
    if (path.isEmpty())
        return;

    const auto toPlot = juce::AffineTransform::translation (plotBounds.getX(), plotBounds.getY());
    // Brightness above 1 lightens the colour; below 1 it only lowers the alpha.
    const float lighten = std::max (1.0f, brightness);

    if (fillMode == 2)
    {
        g.setColour (colour.withMultipliedBrightness (lighten).withAlpha (std::min (1.0f, solidFillAlpha * brightness)));
        g.fillPath (path, toPlot);
    }
    else if (fillMode == 1)
    {
        const auto& gradient = getFillGradientImage (colour, brightness);
        const float rows = (float) gradient.getHeight();
        // The one-pixel-wide gradient is stretched to the plot: x by the plot width and y by
        // height / rows. A 1000 px tall plot has 512 rows, so the y scale is about 1.95.
        const auto stretch = juce::AffineTransform::scale (plotBounds.getWidth(), plotBounds.getHeight() / rows)
                                 .translated (plotBounds.getX(), plotBounds.getY());
        g.setFillType (juce::FillType (gradient, stretch));
        g.fillPath (path, toPlot);
    }

    // Stroke alpha is the colour's alpha times brightness, clamped: alpha 200 at brightness 1.5
    // gives 300, drawn as 255.
    g.setColour (withAlphaByte (colour.withMultipliedBrightness (lighten), (float) colour.getAlpha() * brightness));
    g.strokePath (path, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt), toPlot);
}

// Reused while colour, brightness and row count match the last build; otherwise a new
// one-pixel-wide gradient is drawn.
const juce::Image& SpectrumAnalyzer::getFillGradientImage (juce::Colour colour, float brightnessValue)
{
    int rows = std::min (maxGradientRows, juce::roundToInt (plotBounds.getHeight()));

    // At least two rows so the gradient has a start and an end.
    if (rows < 2)
        rows = 2;

    if (fillGradientImage.isValid() && fillGradientColour == colour && rows == fillGradientHeight
        && juce::approximatelyEqual (fillGradientBrightness, brightnessValue))
        return fillGradientImage;

    fillGradientImage = juce::Image (juce::Image::ARGB, 1, rows, true, juce::NativeImageType());
    {
        juce::Graphics g (fillGradientImage);
        const auto top = colour.withMultipliedBrightness (std::max (1.0f, brightnessValue))
                             .withAlpha (std::min (1.0f, gradientTopAlpha * brightnessValue));
        g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, colour.withAlpha (0.0f), 0.0f, (float) rows, false));
        g.fillAll();
    }

    fillGradientColour = colour;
    fillGradientBrightness = brightnessValue;
    fillGradientHeight = rows;
    return fillGradientImage;
}

// Held peaks are drawn lightened 45% toward white: ghost holds first, then live ones, secondary
// before primary within each.
void SpectrumAnalyzer::drawPeakHold (juce::Graphics& g)
{
    if (! peakHold.enabled)
        return;

    const auto toPlot = juce::AffineTransform::translation (plotBounds.getX(), plotBounds.getY());
    const float lighten = std::max (1.0f, brightness);

    auto stroke = [&] (const juce::Path& path, juce::Colour base)
    {
        if (path.isEmpty())
            return;

        const auto held = base.interpolatedWith (juce::Colours::white, holdWhiteShare);
        g.setColour (held.withMultipliedBrightness (lighten).withAlpha (std::min (1.0f, holdAlpha * brightness)));
        g.strokePath (path, juce::PathStrokeType (1.0f), toPlot);
    };

    if (ghostVisible)
    {
        if (secondaryVisible)
            stroke (ghostHoldSecondaryPath, ghostSecondaryColour());

        if (primaryVisible)
            stroke (ghostHoldPrimaryPath, ghostPrimaryColour());
    }

    if (secondaryVisible)
        stroke (holdSecondaryPath, liveSecondaryColour());

    if (primaryVisible)
        stroke (holdPrimaryPath, livePrimaryColour());
}

void SpectrumAnalyzer::drawReferenceLines (juce::Graphics& g)
{
    const float areaHeight = curveAreaHeight();
    // Outlines are stroked at this context's physical pixel scale, so they match what strokePath
    // would produce here.
    updateReferenceOutlines (g.getInternalContext().getPhysicalPixelScaleFactor());

    for (int area = 0; area < (splitView ? 2 : 1); ++area)
    {
        for (int i = 0; i < referenceLineCount; ++i)
        {
            // Outlines are stored as area × maxLines + i, so the lower split-view half starts at
            // maxLines.
            const auto& outline = referenceOutlines[(size_t) (area * ReferenceLine::maxLines + i)];

            if (referenceLines[(size_t) i].enabled && ! outline.isEmpty())
            {
                g.setColour (referenceLines[(size_t) i].colour.withAlpha (referenceLineAlpha));
                g.fillPath (outline);
            }
        }
    }

    // Labels stack in the plot's top left corner in the vertical order of the lines near
    // the left edge, whatever their order in the list.
    const float width = plotBounds.getWidth();
    // The frequency at 3% of the plot width, where the labels' order is taken from.
    const float keyFrequency = axis.xToFrequency (referenceLabelKeyX * width, width);
    std::vector<std::pair<float, int>> rows;

    for (int i = 0; i < referenceLineCount; ++i)
    {
        const auto& line = referenceLines[(size_t) i];

        if (line.enabled && line.label.isNotEmpty())
            rows.emplace_back (axis.levelToY (line.levelAt (keyFrequency, slopeDb), plotBounds.getY(), areaHeight), i);
    }

    // A stable sort by ascending y puts the highest line first; lines at the same y keep their
    // list order.
    std::stable_sort (rows.begin(), rows.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    g.setFont (monospaceFont (14.0f));

    for (size_t row = 0; row < rows.size(); ++row)
    {
        const auto& line = referenceLines[(size_t) rows[row].second];
        g.setColour (line.colour.withAlpha (referenceLabelAlpha));
        // Each label box is 44 × 16 px, 4 px in from the plot corner, with rows 17 px apart.
        g.drawText (line.label,
                    juce::Rectangle<float> (plotBounds.getX() + 4.0f, plotBounds.getY() + 4.0f + referenceLabelRowStep * (float) row,
                                            44.0f, 16.0f),
                    juce::Justification::centredLeft, false);
    }
}

void SpectrumAnalyzer::updateReferenceOutlines (float pixelScale)
{
    // The lines move only with the plot, the ranges, the slope and their own settings, not
    // with the audio: their stroked outlines are kept until one of those changes.
    std::vector<float> key { plotBounds.getX(), plotBounds.getY(), plotBounds.getWidth(), plotBounds.getHeight(),
                             axis.minFrequency, axis.maxFrequency, axis.octaves, axis.minDb, axis.maxDb,
                             (float) axis.scale, slopeDb, splitView ? 1.0f : 0.0f, pixelScale,
                             (float) referenceLineCount };

    for (int i = 0; i < referenceLineCount; ++i)
    {
        const auto& line = referenceLines[(size_t) i];
        key.insert (key.end(), { line.enabled ? 1.0f : 0.0f, line.slope, line.anchorDb });
    }

    if (key == referenceOutlineKey)
        return;

    referenceOutlineKey = std::move (key);
    const float areaHeight = curveAreaHeight();

    // All slots in both areas are cleared, so lines that are disabled or past the count leave no
    // old outline behind.
    for (int area = 0; area < 2; ++area)
    {
        for (int i = 0; i < ReferenceLine::maxLines; ++i)
        {
            auto& outline = referenceOutlines[(size_t) (area * ReferenceLine::maxLines + i)];
            outline.clear();

            if (i < referenceLineCount && referenceLines[(size_t) i].enabled && (area == 0 || splitView))
            {
                const auto path = referenceLinePath (referenceLines[(size_t) i], plotBounds.getY() + areaHeight * (float) area,
                                                     areaHeight);

                // What Graphics::strokePath would make at this pixel scale, made once.
                if (! path.isEmpty())
                    juce::PathStrokeType (1.0f).createStrokedPath (outline, path, {}, pixelScale);
            }
        }
    }
}

// Samples a reference line at 257 evenly spaced x positions and joins the samples that fall inside
// the area.
juce::Path SpectrumAnalyzer::referenceLinePath (const ReferenceLine& line, float top, float areaHeight) const
{
    const float width = plotBounds.getWidth();

    // Samples more than 1 px outside the area break the line; it resumes where it re-enters.
    juce::Path path;
    bool startNew = true;

    for (int j = 0; j <= referenceSamples; ++j)
    {
        // x is mapped to a frequency and back, so each point lands where that frequency sits on
        // the axis.
        const float frequency = axis.xToFrequency ((float) j / (float) referenceSamples * width, width);
        const float x = axis.frequencyToX (frequency, width) + plotBounds.getX();
        const float y = axis.levelToY (line.levelAt (frequency, slopeDb), top, areaHeight);

        // A sample more than 1 px outside the area or non-finite breaks the line; the next sample
        // inside starts a new sub-path.
        if (y < top - 1.0f || y > top + areaHeight + 1.0f || ! std::isfinite (y))
        {
            startNew = true;
            continue;
        }

        if (startNew)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);

        startNew = false;
    }

    return path;
}

void SpectrumAnalyzer::drawTargetCurve (juce::Graphics& g)
{
    if (! targetCurve.loaded || ! targetVisible)
        return;

    // updateTargetPaths runs before the dashes are stroked below.
    updateTargetPaths();

    const int width = juce::roundToInt (plotBounds.getWidth());
    const int height = juce::roundToInt (plotBounds.getHeight());

    if (width <= 0 || height <= 0)
        return;

    const auto primary = ghostPrimaryColour();
    const auto secondary = ghostSecondaryColour();
    auto& target = targetCurve;

    // The dashed image is rebuilt only when it was marked dirty, the plot's size changed, or a
    // ghost colour or trace visibility changed.
    if (target.targetImageDirty || ! target.targetImage.isValid() || target.targetImage.getWidth() != width
        || target.targetImage.getHeight() != height || target.imagePrimaryColour != primary
        || target.imageSecondaryColour != secondary || target.imagePrimaryVisible != primaryVisible
        || target.imageSecondaryVisible != secondaryVisible)
    {
        // The dashes are stroked in the image's own coordinates; the draw below places the image
        // at the plot's rounded origin.
        target.targetImage = juce::Image (juce::Image::ARGB, width, height, true, juce::NativeImageType());
        juce::Graphics tg (target.targetImage);

        if (secondaryVisible && ! target.secondaryDashes.isEmpty())
        {
            tg.setColour (secondary.withAlpha (targetAlpha));
            tg.strokePath (target.secondaryDashes, juce::PathStrokeType (targetDashWidth));
        }

        if (primaryVisible && ! target.primaryDashes.isEmpty())
        {
            tg.setColour (primary.withAlpha (targetAlpha));
            tg.strokePath (target.primaryDashes, juce::PathStrokeType (targetDashWidth));
        }

        target.imagePrimaryColour = primary;
        target.imageSecondaryColour = secondary;
        target.imagePrimaryVisible = primaryVisible;
        target.imageSecondaryVisible = secondaryVisible;
        target.targetImageDirty = false;
    }

    g.drawImageAt (target.targetImage, juce::roundToInt (plotBounds.getX()), juce::roundToInt (plotBounds.getY()));
}
