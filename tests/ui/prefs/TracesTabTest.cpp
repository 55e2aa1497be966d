/*
 * Tests the traces tab: colour swatches that write into the spectrum view, and a stacking list
 * that reorders the three traces in the view and the oscilloscope and saves that order. The
 * fixture puts the tab inside a root marked with the swatch's content-root id so colour call-outs
 * open over it. A colours-changed callback counts announcements. Teardown destroys the tab first,
 * then pumps messages until no call-out is left under the root.
 */
#include "ui/look/BarTestSupport.h"
#include "ui/prefs/PrefsTestSupport.h"
#include "ui/prefs/TracesTab.h"
#include "ui/spectrum/CurveLayer.h"
#include "ui/views/OscilloscopeView.h"

using namespace ovelin::test;

namespace
{
class TracesTabTest : public PrefsFixture
{
protected:
    TracesTabTest()
    {
        // The id must be set before a swatch opens a call-out, since the picker test expects the
        // call-out to be parented to this root.
        root.setComponentID (ColourSwatch::contentRootId);
        root.setSize (700, 600);
        scope.stopTimer();
        // The tab gets a pointer to the callback, so assigning the lambda after construction still
        // takes effect. The two trailing pointers feed the stacking list and the oscilloscope;
        // with nulls there is no list.
        tab = std::make_unique<TracesTab> (view, &coloursChanged, &view, &scope);
        root.addAndMakeVisible (*tab);
        tab->setBounds (8, 8, 580, 440);
        coloursChanged = [this] { ++colourAnnouncements; };
    }

    ~TracesTabTest() override
    {
        // The tab goes first so its call-outs are dismissed while the root still exists. The wait
        // then ensures none survives into the root's destruction.
        tab.reset();
        waitUntilNoCallOut();
    }

    // Only valid when the tab was given a spectrum view; otherwise the panel pointer is null.
    CurveOrderPanel& list() { return *tab->getCurveOrderPanel(); }

    juce::StringArray rowNames()
    {
        juce::StringArray names;
        for (auto id : list().getEntries())
            names.add (CurveOrderPanel::curveLayerName (id));
        return names;
    }

    /** A drag in the stacking list through the given y positions (list coordinates). */
    void dragRows (std::initializer_list<float> ys)
    {
        std::vector<juce::Point<float>> points;
        // A fixed x of 40 keeps every point inside the rows, so only the y decides the target row.
        for (auto y : ys)
            points.push_back ({ 40.0f, y });
        auto& c = list();
        const auto start = points.front();
        c.mouseDown (mouseAt (c, start, start, true));
        for (size_t i = 1; i < points.size(); ++i)
            c.mouseDrag (mouseAt (c, points[i], start, true));
        c.mouseUp (mouseAt (c, points.back(), start, false));
    }

    /** Row i's middle, in list coordinates. */
    static float rowY (int i) { return (float) (CurveOrderPanel::rowTop + CurveOrderPanel::rowPitch * i + 16); }

    void waitUntilNoCallOut()
    {
        // Fails the test if the message loop never removes the last call-out from the root.
        ASSERT_TRUE (bartest::pumpUntil ([this] { return ! hasCallOut(); }));
    }

    bool hasCallOut() const
    {
        for (auto* child : root.getChildren())
            if (dynamic_cast<juce::CallOutBox*> (child) != nullptr)
                return true;
        return false;
    }

    OscilloscopeView scope;
    juce::Component root;
    std::function<void()> coloursChanged;
    // Incremented once per colour announcement; each test checks exact counts against it.
    int colourAnnouncements = 0;
    std::unique_ptr<TracesTab> tab;
};
} // namespace

TEST_F (TracesTabTest, LayerNamesByIdIncludingUnknown)
{
    const std::pair<int, const char*> names[] = { { 0, "Ghost" }, { 1, "Primary" }, { 2, "Secondary" }, { 3, "Peak Hold" },
                                                  { 4, "Reference Lines" }, { 5, "Target Curve" }, { 6, "Unknown" },
                                                  { -1, "Unknown" } };
    // Only ids 0 to 5 have names; anything else, negative included, reads "Unknown".
    for (const auto& [id, name] : names)
        EXPECT_EQ (CurveOrderPanel::curveLayerName (id), name) << id;
}

TEST_F (TracesTabTest, ResetRemovesEveryThemesColoursAndRestoresTheDefaultStacking)
{
    for (int theme = 0; theme < 3; ++theme)
        saveSettingInt (themedColourKey (SettingsKeys::midColour, theme), (int) 0xff102030);
    saveSettingInt (themedColourKey (SettingsKeys::refSideColour, 1), (int) 0xff405060);
    view.setPrimaryColour (juce::Colour (0xff102030));
    view.setCurveDrawOrder ({ 2, 0, 1, 3, 4, 5 });

    // Reset must remove each of the four colour keys for all three themes, not just the one
    // written above.
    tab->resetToDefaults();

    for (const auto* name : { SettingsKeys::midColour, SettingsKeys::sideColour, SettingsKeys::refMidColour, SettingsKeys::refSideColour })
        for (int theme = 0; theme < 3; ++theme)
            EXPECT_FALSE (storedText (themedColourKey (name, theme)).has_value()) << name << theme;

    EXPECT_EQ (view.getPrimaryColour(), juce::Colour (ThemeColours::primaryTrace));
    EXPECT_EQ (view.getReferenceSecondaryColour(), juce::Colour (ThemeColours::referenceSecondary));
    EXPECT_EQ (tab->swatches[0].colour, juce::Colour (ThemeColours::primaryTrace));
    EXPECT_EQ (colourAnnouncements, 1);

    // The list runs top row first while draw order runs bottom first. Ghost, Secondary, Primary
    // (ids 0, 2, 1) reversed gives 1,2,0, followed by the untouched 3,4,5. The scope receives only
    // the three trace ids.
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Ghost", "Secondary", "Primary" }));
    EXPECT_EQ (storedText (SettingsKeys::curveDrawOrder), juce::String ("1,2,0,3,4,5"));
    EXPECT_EQ (scope.getCurveDrawOrder(), (std::vector<int> { 1, 2, 0 }));
}

TEST_F (TracesTabTest, DraggingPrimaryToTheTopStacksItLastAmongTheTracesOnly)
{
    tab->resetToDefaults();

    // Dragging from row 2 through row 1 to row 0 carries Primary to the top. Reversed, Primary,
    // Ghost, Secondary draws as 2,0,1.
    dragRows ({ rowY (2), rowY (1), rowY (0) });

    EXPECT_EQ (rowNames(), juce::StringArray ({ "Primary", "Ghost", "Secondary" }));
    EXPECT_EQ (view.getCurveDrawOrder(), (std::vector<int> { 2, 0, 1, 3, 4, 5 }));
    EXPECT_EQ (storedText (SettingsKeys::curveDrawOrder), juce::String ("2,0,1,3,4,5"));
    EXPECT_EQ (scope.getCurveDrawOrder(), (std::vector<int> { 2, 0, 1 }));
    // Releasing the mouse clears both drag markers back to -1.
    EXPECT_EQ (list().getDragIndex(), -1);
    EXPECT_EQ (list().getTargetIndex(), -1);
}

TEST_F (TracesTabTest, ADragSwapsOnlyPastHalfARowAndAFastDragSwapsWithTheRowUnderThePointer)
{
    tab->resetToDefaults(); // Ghost, Secondary, Primary

    // Exactly 18 px: no swap.
    dragRows ({ rowY (2), rowY (2) - 18.0f });
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Ghost", "Secondary", "Primary" }));

    // 19 px up from the middle of the last row lies in the row above: one swap.
    dragRows ({ rowY (2), rowY (2) - 19.0f });
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Ghost", "Primary", "Secondary" }));

    // Fast: from the top row straight to far below the last row (counts as the last row).
    dragRows ({ rowY (0), 500.0f });
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Secondary", "Primary", "Ghost" }));
    // The traces lie first, under peak hold, reference lines and target, in their order.
    EXPECT_EQ (view.getCurveDrawOrder(), (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
}

TEST_F (TracesTabTest, CancelReturnsTheColoursButKeepsTheStacking)
{
    const auto original = view.getSecondaryColour();
    tab->swatches[1].onChange (juce::Colours::red);
    EXPECT_EQ (view.getSecondaryColour(), juce::Colours::red);
    dragRows ({ rowY (2), rowY (0) });
    const auto dragged = view.getCurveDrawOrder();

    tab->revert();

    EXPECT_EQ (view.getSecondaryColour(), original);
    EXPECT_EQ (tab->swatches[1].colour, original);
    EXPECT_EQ (view.getCurveDrawOrder(), dragged);
    // One announcement from the callback above and one from revert. The stacking order is not part
    // of what revert restores.
    EXPECT_EQ (colourAnnouncements, 2);
}

TEST_F (TracesTabTest, APickedColourArrivesOpaqueInTheViewAndTheSwatch)
{
    auto& swatch = tab->swatches[0];
    swatch.mouseDown (mouseAt (swatch, { 5, 5 }, { 5, 5 }, true));
    ASSERT_NE (swatch.getOpenSelector(), nullptr);
    // Pressing the swatch opens a picker in a call-out, parented to the marked content root.
    ASSERT_EQ (swatch.getOpenCallOut()->getParentComponent(), &root) << "over the content root";

    swatch.getOpenSelector()->setCurrentColour (juce::Colour (0x80ff0000));
    runPosted(); // the selector's change message

    // The picked colour had alpha 0x80, yet both the view and the swatch hold it fully opaque.
    EXPECT_EQ (view.getPrimaryColour().getARGB(), 0xffff0000u);
    EXPECT_EQ (swatch.colour.getARGB(), 0xffff0000u);
    EXPECT_EQ (colourAnnouncements, 1);

    // JUCE dismisses a call-out by itself when the process is not in front (as under Xvfb).
    if (auto* box = swatch.getOpenCallOut())
        box->dismiss();
    waitUntilNoCallOut();
}

TEST_F (TracesTabTest, AColourCallOutOpenWhileThePanelClosesReachesNothingFreed)
{
    const auto before = view.getPrimaryColour();
    auto& swatch = tab->swatches[0];
    swatch.mouseDown (mouseAt (swatch, { 5, 5 }, { 5, 5 }, true));
    // A SafePointer nulls itself when the picker is deleted, so this test can both use it after
    // the tab is gone and check that it was freed.
    juce::Component::SafePointer<juce::ColourSelector> picker (swatch.getOpenSelector());
    ASSERT_NE (picker.getComponent(), nullptr);

    // Destroys the tab and its swatches while the picker is still showing.
    tab.reset(); // the panel closes with the picker still open

    // The picker may still live until its call-out is dismissed: a change there must reach no one.
    if (picker != nullptr)
        picker->setCurrentColour (juce::Colours::blue);
    runPosted(); // a change message it sent has had its turn

    EXPECT_EQ (view.getPrimaryColour(), before);
    EXPECT_EQ (colourAnnouncements, 0);
    waitUntilNoCallOut(); // and the call-out went away with the swatch
    EXPECT_EQ (picker.getComponent(), nullptr);
}

TEST_F (TracesTabTest, WithoutASpectrumViewThereIsNoStackingListAndResetKeepsTheOrder)
{
    view.setCurveDrawOrder ({ 0, 2, 1, 3, 4, 5 });
    // With no spectrum view no stacking list is built, and reset leaves the view's existing order
    // alone.
    TracesTab bare (view, nullptr, nullptr, nullptr);
    EXPECT_EQ (bare.getCurveOrderPanel(), nullptr);
    bare.resetToDefaults();
    EXPECT_EQ (view.getCurveDrawOrder(), (std::vector<int> { 0, 2, 1, 3, 4, 5 }));
}

TEST_F (TracesTabTest, LaysOutColoursAndAStackingBoxThatLeavesRoomForTheBottomRow)
{
    const auto& boxes = tab->getSectionBoxes();
    ASSERT_EQ (boxes.size(), 2u);
    // The colour box is five rows: 16 + 5 × 30 + 4 × 4 = 182, so swatch 3 sits in row five at 8 +
    // 4 × 34 = 144. The stacking box starts at 182 + 8 = 190 and leaves 38 px for the bottom row.
    EXPECT_EQ (boxes[0], juce::Rectangle<int> (0, 0, 580, 182));
    EXPECT_EQ (boxes[1], juce::Rectangle<int> (0, 190, 580, 440 - 190 - 38));
    EXPECT_EQ (tab->swatches[3].getBounds(), juce::Rectangle<int> (128, 144, 444, 30));
    // The list starts one 34 px row below the box's inset top and loses 16 inset plus 34 of its
    // 212 px height, leaving 162.
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (8, 190 + 8 + 34, 564, 212 - 16 - 34));
}
