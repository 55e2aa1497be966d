// The editor's layout: the scaled content root, the bars, the current view and the side
// column, the overlay rectangles, the side-column width rule and the UI-scale change.
#include "ui/editor/OvelinAudioProcessorEditor.h"

#include "ui/editor/EditorGeometry.h"

namespace
{
// The header and footer get these fixed logical heights in the FlexBox, and the view row takes
// whatever height is left between them.
constexpr float headerHeight = 40.0f;
constexpr float footerHeight = 52.0f;
// The hint bar keeps this strip at the bottom in both modes, including fullscreen.
constexpr int hintHeight = 24;

// Overlay rectangles, in logical pixels from the content's right edge or centre.
constexpr int overlayWidth = 620;
// Eight more than the overlay width, so a panel's right edge sits 8 logical pixels inside the
// content. For example, content 1000 wide gives x = 372 and a right edge at 992.
constexpr int overlayRightInset = 628;
constexpr int overlayTop = 36;
constexpr int preferencesHeight = 550;
constexpr int calibrationHeight = 380;
const juce::Rectangle<int> performanceBounds { 2, 2, 210, 178 };
} // namespace

// Mode 0 is the spectrum and mode 2 the waterfall; any other value, 1 included, falls back to the
// scope.
juce::Component& OvelinAudioProcessorEditor::getCurrentView() noexcept
{
    switch (viewMode)
    {
        case 0: return spectrumView;
        case 2: return waterfallView;
        default: return scopeView;
    }
}

void OvelinAudioProcessorEditor::resized()
{
    // The root is sized at the editor's size divided back by uiScale, and the transform scales it
    // up again, so every bound set below is in logical pixels.
    contentRoot.setBounds (0, 0, EditorGeometry::unscaled (getWidth(), uiScale), EditorGeometry::unscaled (getHeight(), uiScale));
    contentRoot.setTransform (juce::AffineTransform::scale (uiScale));
    layoutContent (contentRoot.getLocalBounds());
}

void OvelinAudioProcessorEditor::layoutContent (juce::Rectangle<int> area)
{
    auto& current = getCurrentView();
    const bool sidePanel = stereoVisible || lufsVisible;

    if (fullscreen)
    {
        headerBar->setVisible (false);
        footerBar.setVisible (false);
        stereoPanel.setVisible (false);
        lufsPanel.setVisible (false);
        panelDivider.setVisible (false);

        hintBar.setBounds (area.getX(), area.getBottom() - hintHeight, area.getWidth(), hintHeight);
        // jmax keeps the view height at zero or above when the area is shorter than the hint
        // strip.
        const auto viewArea = area.withHeight (juce::jmax (0, area.getHeight() - hintHeight));
        // All three views get the same rectangle, not just the current one.
        for (auto* view : std::initializer_list<juce::Component*> { &spectrumView, &scopeView, &waterfallView })
            view->setBounds (viewArea);
    }
    else
    {
        headerBar->setVisible (true);
        footerBar.setVisible (true);
        stereoPanel.setVisible (stereoVisible);
        lufsPanel.setVisible (lufsVisible);

        using Item = juce::FlexItem;
        juce::FlexBox outer, inner, row, side;
        outer.flexDirection = juce::FlexBox::Direction::column;
        inner.flexDirection = juce::FlexBox::Direction::column;
        row.flexDirection = juce::FlexBox::Direction::row;
        side.flexDirection = juce::FlexBox::Direction::column;

        // Flex 1 gives the view all the width the divider and the side column leave.
        row.items.add (Item (current).withFlex (1.0f));
        if (sidePanel)
        {
            row.items.add (Item (panelDivider).withWidth ((float) dividerWidth));
            row.items.add (Item (side).withWidth ((float) meteringPanelW));
            // When both panels are on, the column holds the LUFS panel.
            side.items.add (Item (lufsVisible ? static_cast<juce::Component&> (lufsPanel) : stereoPanel).withFlex (1.0f));
        }

        inner.items.add (Item (*headerBar).withHeight (headerHeight));
        inner.items.add (Item (row).withFlex (1.0f));
        inner.items.add (Item (footerBar).withHeight (footerHeight));

        // The side margins apply to the bars and the row only; the hint bar below spans the full
        // width.
        outer.items.add (Item (inner).withFlex (1.0f).withMargin (Item::Margin (0.0f, (float) sideMargin, 0.0f, (float) sideMargin)));
        outer.items.add (Item (hintBar).withHeight ((float) hintHeight));

        outer.performLayout (area.toFloat());
        // The divider's visibility is set after performLayout, so it is hidden whenever there is
        // no column beside the view.
        panelDivider.setVisible (sidePanel);
    }

    // Overlays are placed after either branch, so they also keep their rectangles in fullscreen.
    if (preferencePanel != nullptr)
        preferencePanel->setBounds (area.getWidth() - overlayRightInset, overlayTop, overlayWidth, preferencesHeight);
    if (calibrationPanel != nullptr)
        calibrationPanel->setBounds (area.getWidth() - overlayRightInset, overlayTop, overlayWidth, calibrationHeight);
    if (aboutPanel != nullptr)
        aboutPanel->setBounds (area.getWidth() / 2 - AboutPanel::defaultWidth / 2, area.getHeight() / 2 - AboutPanel::defaultHeight / 2,
                               AboutPanel::defaultWidth, AboutPanel::defaultHeight);
    if (panelBackdrop != nullptr)
        panelBackdrop->setBounds (area);
    if (gameOverlay != nullptr)
        gameOverlay->setBounds (area);
    performanceDisplay.setBounds (performanceBounds);
}

void OvelinAudioProcessorEditor::setUiScale (float newScale)
{
    const float oldScale = uiScale;
    // The logical size is taken with the old scale so the window keeps it: 1200 pixels at 1.5 is
    // 800 logical, which becomes 1600 pixels at 2.0.
    const int logicalWidth = EditorGeometry::unscaled (getWidth(), oldScale);
    const int logicalHeight = EditorGeometry::unscaled (getHeight(), oldScale);

    uiScale = newScale;
    // The limits for the new scale are set before the bounds change.
    EditorGeometry::applyResizeLimits (*this, uiScale);
    setBounds (getX(), getY(), EditorGeometry::scaled (logicalWidth, uiScale), EditorGeometry::scaled (logicalHeight, uiScale));
    resized(); // also when the pixel size happens to stay the same, the transform changed
}

void OvelinAudioProcessorEditor::onDividerDragged (float delta)
{
    // The divider reports screen pixels; the column is measured in logical ones: divide once.
    const int step = EditorGeometry::roundHalfEven ((double) delta / (double) uiScale);
    // The column width always stays within the minimum and maximum, whatever the drag.
    meteringPanelW = juce::jlimit (minMeteringPanelWidth, maxMeteringPanelWidth, meteringPanelW + step);
    resized();
}

void OvelinAudioProcessorEditor::setFullscreen (bool on)
{
    // layoutContent reads this flag through resized(), which hides or shows the bars.
    fullscreen = on;
    spectrumView.setFullscreenButtonState (on);
    resized();
}
