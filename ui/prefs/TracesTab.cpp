/*
 * Edits the four trace colours and holds the curve stacking panel. Index 0 to 3 picks primary,
 * secondary, reference primary or reference secondary through setColour and getColour, which the
 * swatches, captions and defaults all share. Every swatch edit writes to the colour settings at
 * once and calls the coloursChanged callback. The constructor captures the four colours for
 * revert. resetToDefaults removes the stored trace colours, writes the theme constants and resets
 * the stacking order. The stacking panel exists only when a spectrum analyzer is given, and every
 * use of it checks for that.
 */
#include "ui/prefs/TracesTab.h"

#include "engine/SettingsStore.h"
#include "ui/look/ThemeColours.h"

namespace
{
/** Heading and four swatch rows, each after a gap. */
constexpr int coloursContentHeight = PrefsStyle::rowHeight + 4 * (PrefsStyle::rowGap + PrefsStyle::rowHeight);
/** Kept free under the stacking box: the panel's bottom row lies over it. */
constexpr int bottomRowReserve = 38;

// In index order, matching the switch in setColour and getColour.
const char* const captionTexts[] = { "Primary", "Secondary", "Reference P", "Reference S" };
} // namespace

TracesTab::TracesTab (IColorSettings& colours, std::function<void()>* changed, SpectrumAnalyzer* spectrum,
                      OscilloscopeView* scope)
    : settings (colours), coloursChanged (changed)
{
    using namespace PrefsStyle;

    // Captured before any swatch can change a colour.
    for (int i = 0; i < 4; ++i)
        capturedColours[(size_t) i] = getColour (i);

    addLabel (*this, coloursHeading, "Colours", juce::Justification::centredLeft);

    for (int i = 0; i < 4; ++i)
    {
        auto& swatch = swatches[(size_t) i];
        swatch.colour = getColour (i);
        // The index is captured by value, so each swatch writes its own colour.
        swatch.onChange = [this, i] (juce::Colour c)
        {
            setColour (i, c);
            announce();
        };
        addAndMakeVisible (swatch);
    }

    for (int i = 0; i < 4; ++i)
        addLabel (*this, captions[(size_t) i], captionTexts[i], juce::Justification::centredRight);

    addLabel (*this, stackingHeading, "Stacking", juce::Justification::centredLeft);

    if (spectrum != nullptr)
    {
        curveOrderPanel = std::make_unique<CurveOrderPanel> (*spectrum, scope);
        curveOrderPanel->setOpaque (false);
        addAndMakeVisible (*curveOrderPanel); // becoming visible reloads it from the view
    }
}

TracesTab::~TracesTab() = default;

void TracesTab::setColour (int index, juce::Colour colour)
{
    // Any index other than 0, 1 or 2 writes the reference secondary colour.
    switch (index)
    {
        case 0:  settings.setPrimaryColour (colour); break;
        case 1:  settings.setSecondaryColour (colour); break;
        case 2:  settings.setReferencePrimaryColour (colour); break;
        default: settings.setReferenceSecondaryColour (colour); break;
    }
}

juce::Colour TracesTab::getColour (int index) const
{
    switch (index)
    {
        case 0:  return settings.getPrimaryColour();
        case 1:  return settings.getSecondaryColour();
        case 2:  return settings.getReferencePrimaryColour();
        default: return settings.getReferenceSecondaryColour();
    }
}

void TracesTab::announce()
{
    if (coloursChanged != nullptr && *coloursChanged)
        (*coloursChanged)();
}

void TracesTab::refreshSwatches()
{
    for (int i = 0; i < 4; ++i)
    {
        // Sets the field directly rather than through onChange, so refreshing writes nothing back
        // to the settings.
        swatches[(size_t) i].colour = getColour (i);
        swatches[(size_t) i].repaint();
    }
}

void TracesTab::applyTheme()
{
    for (auto& caption : captions)
        PrefsStyle::styleRowLabel (caption);

    PrefsStyle::styleHeading (coloursHeading);
    PrefsStyle::styleHeading (stackingHeading);
    refreshSwatches();
}

// Writes the captured colours back, then refreshes the swatches and tells the listener once, not
// once per colour.
void TracesTab::revert()
{
    for (int i = 0; i < 4; ++i)
        setColour (i, capturedColours[(size_t) i]);

    refreshSwatches();
    announce();
}

void TracesTab::resetToDefaults()
{
    removeAllTraceColours(); // every theme's stored colours, in one access

    // Theme constants in index order, matching setColour's switch.
    const juce::uint32 themeDefaults[] = { ThemeColours::primaryTrace, ThemeColours::secondaryTrace,
                                           ThemeColours::referencePrimary, ThemeColours::referenceSecondary };
    for (int i = 0; i < 4; ++i)
        setColour (i, juce::Colour (themeDefaults[i]));

    refreshSwatches();
    announce();

    if (curveOrderPanel != nullptr)
        curveOrderPanel->resetOrder();
}

void TracesTab::revertReset()
{
    // The colours came back with revert; the stacking order, stored at once, is put back only
    // when a Reset changed it.
    if (curveOrderPanel != nullptr)
        curveOrderPanel->restoreOpeningOrder();
}

void TracesTab::resized()
{
    using namespace PrefsStyle;
    auto area = beginLayout();

    auto colours = addSection (area, coloursContentHeight);
    layoutHeading (colours, coloursHeading);
    for (int i = 0; i < 4; ++i)
        layoutRow (colours, captions[(size_t) i], swatches[(size_t) i]);

    area.removeFromTop (juce::jmin (sectionGap, area.getHeight()));
    // Leaves bottomRowReserve free at the bottom, clamped so the box never gets a negative height
    // in a short tab.
    auto stackingBox = area.withTrimmedBottom (juce::jmin (bottomRowReserve, area.getHeight()));
    auto stacking = addBox (stackingBox);
    layoutHeading (stacking, stackingHeading);
    stacking.removeFromTop (juce::jmin (rowGap, stacking.getHeight()));

    // Without a spectrum analyzer the stacking area stays empty under its heading.
    if (curveOrderPanel != nullptr)
        curveOrderPanel->setBounds (stacking);
}
