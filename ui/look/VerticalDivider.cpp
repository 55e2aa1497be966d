/*
 * Paints the divider as a 1 px column in the border colour, centred between the horizontal margins
 * and snapped to a whole pixel, inset top and bottom by the vertical margin; with no height left
 * it draws nothing.
 */
#include "ui/look/VerticalDivider.h"

#include "ui/look/ThemeColours.h"

VerticalDivider::VerticalDivider()
{
    setInterceptsMouseClicks (false, false);
}

VerticalDivider::~VerticalDivider() = default;

void VerticalDivider::paint (juce::Graphics& g)
{
    const auto width = juce::jmax (0.0f, (float) getWidth() - 2.0f * horizontalMargin);
    const auto height = juce::jmax (0.0f, (float) getHeight() - 2.0f * verticalMargin);

    if (height <= 0.0f)
        return;

    g.setColour (juce::Colour (ThemeColours::border));
    g.fillRect ((float) (int) (horizontalMargin + width / 2.0f), verticalMargin, 1.0f, height);
}
