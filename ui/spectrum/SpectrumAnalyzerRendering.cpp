// SpectrumAnalyzer: layout and drawing. Message thread only.
#include "ui/spectrum/SpectrumAnalyzer.h"

namespace
{
// Plot margins inside the view (pixels): labels left and below, band strip above.
constexpr float plotLeft = 40.0f;
constexpr float plotTop = 24.0f;
constexpr float plotRightMargin = 22.0f;
constexpr float plotBottomMargin = 26.0f;
} // namespace

void SpectrumAnalyzer::rebuildBackground()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    plotBounds = { plotLeft, plotTop, (float) getWidth() - plotLeft - plotRightMargin,
                   (float) getHeight() - plotTop - plotBottomMargin };
    computeBinPositions();
}

void SpectrumAnalyzer::resized()
{
    rebuildBackground();
    curveLayerDirty = true;
}

void SpectrumAnalyzer::render (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101418));

    const auto origin = juce::AffineTransform::translation (plotBounds.getX(), plotBounds.getY());
    g.saveState();
    g.reduceClipRegion (plotBounds.toNearestInt());

    if (ghostVisible)
    {
        g.setColour (juce::Colour (0x59aaaaaa));
        g.strokePath (ghost.primaryPath, juce::PathStrokeType (1.0f), origin);
    }

    if (secondaryVisible)
    {
        g.setColour (juce::Colour (0xffd08040));
        g.strokePath (secondaryPath, juce::PathStrokeType (1.0f), origin);
    }

    if (primaryVisible)
    {
        g.setColour (juce::Colour (0xff40b0e0));
        g.strokePath (primaryPath, juce::PathStrokeType (1.0f), origin);
    }

    g.restoreState();
    curveLayerDirty = false;
}
