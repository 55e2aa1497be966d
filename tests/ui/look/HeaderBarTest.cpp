/*
 * Tests the header bar: its preset pill and menu wired to a real PresetManager, plus its help
 * menu, layout, update dot, hover hints and callbacks. The preset folder is emptied before and
 * after each test. Menus are built through buildPresetMenu and buildHelpMenu and flattened into
 * comparable MenuItem values. Menu choices are fed straight to handlePresetMenuResult and
 * handleHelpMenuResult with the IDs a menu would return. Delete confirmations open as a modal box,
 * which the tests find with openAlert and answer with press.
 */
#include "ui/look/HeaderBar.h"

#include "BarTestSupport.h"
#include "engine/OvelinAudioProcessor.h"
#include "engine/PresetManager.h"
#include "platform/Folders.h"
#include "ui/look/ThemeColours.h"

#include <gtest/gtest.h>

using namespace bartest;

namespace
{
// One popup menu entry in a form gtest can compare and print, so a whole menu is checked in one
// equality.
struct MenuItem
{
    int id;
    juce::String text;
    bool enabled, ticked, separator;

    bool operator== (const MenuItem& o) const
    {
        return id == o.id && text == o.text && enabled == o.enabled && ticked == o.ticked && separator == o.separator;
    }
};

std::ostream& operator<< (std::ostream& os, const MenuItem& m)
{
    // Prints a separator as dashes and any other entry as ID, quoted text and flags, for failure
    // messages.
    return os << (m.separator ? juce::String ("----") : juce::String (m.id) + " " + m.text.quoted()
                                                           + (m.enabled ? "" : " disabled") + (m.ticked ? " ticked" : ""));
}

MenuItem item (int id, const char* text, bool enabled = true, bool ticked = false)
{
    return { id, text, enabled, ticked, false };
}
// itemsOf stores every separator as this same value, so separators compare equal whatever their
// source.
const MenuItem separator { 0, {}, true, false, true };

std::vector<MenuItem> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuItem> items;
    // Walks the menu's items in order.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        if (i.isSeparator)
            items.push_back (separator);
        else
            items.push_back ({ i.itemID, i.text, i.isEnabled, i.isTicked, false });
    }
    return items;
}

// The modal confirmation box, when one is open.
juce::AlertWindow* openAlert()
{
    // The dynamic_cast yields null when nothing modal is open or the modal component is not an
    // alert box.
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

// Clicks a button of the box and waits until the box is gone: JUCE deletes it right after its
// result callback ran, while the box stops being modal already when the click arrives.
void press (juce::AlertWindow& alert, const juce::String& buttonText)
{
    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == buttonText)
        {
            // The SafePointer becomes null once the box is deleted, which is what the wait watches
            // for.
            juce::Component::SafePointer<juce::AlertWindow> box (&alert);
            b->triggerClick();
            // A failed ASSERT inside this void helper returns only from the helper; the calling
            // test goes on.
            ASSERT_TRUE (pumpUntil ([&box] { return box == nullptr; })) << "the box stays after " << buttonText;
            return;
        }
    // Reached only when no child button carries the text.
    FAIL() << "no button " << buttonText;
}

struct HeaderFixture : ::testing::Test
{
    OvelinAudioProcessor processor;
    std::unique_ptr<PresetManager> presets;
    int settingsClicks = 0;
    std::unique_ptr<HeaderBar> bar;
    std::vector<juce::String> loaded;

    void SetUp() override
    {
        // Starts from an empty preset folder, so only files the test writes are listed.
        Folders::getPresetFolder().deleteRecursively();
        presets = std::make_unique<PresetManager> (processor.parameters);
        bar = std::make_unique<HeaderBar> ([this] { ++settingsClicks; });
        bar->setBounds (0, 0, 1076, 40);
        bar->onPresetLoaded = [this] (const juce::String& name) { loaded.push_back (name); };
        // The bar gets a raw pointer to the manager, and TearDown destroys the bar before the
        // manager.
        bar->setPresetManager (presets.get());
    }

    void TearDown() override
    {
        // Closes a confirmation box left open, so it does not survive into the next test.
        if (auto* alert = openAlert())
            alert->exitModalState (0);
        pump();
        bar.reset();
        presets.reset();
        Folders::getPresetFolder().deleteRecursively();
    }

    // Each call reads the folder anew.
    juce::Array<PresetInfo> list() { return presets->getPresetList(); }

    juce::RangedAudioParameter& gain() { return *processor.parameters.getParameter ("gain"); }
};
} // namespace

TEST_F (HeaderFixture, PresetMenuWithoutPresets)
{
    EXPECT_EQ (bar->presetPill.getButtonText(), "Init");
    // With no files, the menu holds Init, a separator, save, and a disabled delete for the current
    // Init state.
    EXPECT_EQ (itemsOf (bar->buildPresetMenu (list())),
               (std::vector<MenuItem> { item (1, "Init"), separator, item (50, "Save Preset..."),
                                        item (51, "Delete \"Init\"", false) }));
}

TEST_F (HeaderFixture, PresetMenuListsTheFolderAndTicksTheCurrentPreset)
{
    // Files written by hand into the preset folder; a sub-folder and another suffix are not presets.
    auto folder = Folders::getPresetFolder();
    folder.createDirectory();
    for (auto* name : { "beta", "Alpha", "Gamma", "My.Bass" })
        ASSERT_TRUE (folder.getChildFile (juce::String (name) + ".xml").replaceWithText ("<Preset/>"));
    folder.getChildFile ("notes.txt").replaceWithText ("not a preset");
    folder.getChildFile ("Sub.xml").createDirectory();

    presets->setCurrentPresetName ("beta");
    bar->refreshPresetLabel();
    EXPECT_EQ (bar->presetPill.getButtonText(), "beta");

    // Presets get IDs from 100 in name order ignoring case (Alpha, beta, Gamma, My.Bass). Only the
    // ".xml" suffix is removed, and the current preset carries the tick.
    const auto expected = std::vector<MenuItem> {
        item (1, "Init"), separator, item (100, "Alpha"), item (101, "beta", true, true), item (102, "Gamma"),
        item (103, "My.Bass"), separator, item (50, "Save Preset..."), item (51, "Delete \"beta\"")
    };
    EXPECT_EQ (itemsOf (bar->buildPresetMenu (list())), expected);

    // A change marks the preset modified: "*" on the pill, no tick in the menu.
    gain().setValueNotifyingHost (0.2f);
    bar->refreshPresetLabel();
    EXPECT_EQ (bar->presetPill.getButtonText(), "beta*");
    for (const auto& i : itemsOf (bar->buildPresetMenu (list())))
        EXPECT_FALSE (i.ticked) << i;
}

TEST_F (HeaderFixture, ChoosingAPresetLoadsIt)
{
    const float stored = 0.3f;
    // "Warm" is saved with gain at 0.3, then gain changes so the preset counts as modified.
    gain().setValueNotifyingHost (stored);
    ASSERT_TRUE (presets->savePreset ("Warm"));
    gain().setValueNotifyingHost (0.9f);
    bar->refreshPresetLabel();
    EXPECT_EQ (bar->presetPill.getButtonText(), "Warm*");

    const auto captured = list();
    ASSERT_EQ (captured.size(), 1);
    // ID 100 selects the first entry of the list captured when the menu opened.
    bar->handlePresetMenuResult (100, captured);

    EXPECT_NEAR (gain().getValue(), stored, 1e-6);
    EXPECT_EQ (bar->presetPill.getButtonText(), "Warm");
    EXPECT_EQ (loaded, std::vector<juce::String> { "Warm" });

    // The file removed after the menu opened: nothing loads, yet the label and the callback run.
    captured[0].file.deleteFile();
    gain().setValueNotifyingHost (0.7f);
    bar->handlePresetMenuResult (100, captured);
    EXPECT_NEAR (gain().getValue(), 0.7f, 1e-6);
    EXPECT_EQ (loaded.size(), 2u);
    EXPECT_EQ (bar->presetPill.getButtonText(), "Warm*");

    // Results outside the list and a dismissed menu do nothing.
    bar->handlePresetMenuResult (101, captured);
    bar->handlePresetMenuResult (0, captured);
    EXPECT_EQ (loaded.size(), 2u);
}

TEST_F (HeaderFixture, InitSaveAndResetReachThePresetManager)
{
    int saveRequests = 0;
    bar->onSavePreset = [&saveRequests] { ++saveRequests; };
    // The save item only asks through onSavePreset; nothing is written here.
    bar->handlePresetMenuResult (HeaderBar::savePresetItemId, list());
    EXPECT_EQ (saveRequests, 1);

    ASSERT_TRUE (presets->savePreset ("Bright"));
    gain().setValueNotifyingHost (0.1f);
    bar->handlePresetMenuResult (HeaderBar::initItemId, list());

    // Compared in real units after convertFrom0to1, so the check is on the default value itself.
    EXPECT_NEAR (gain().convertFrom0to1 (gain().getValue()), gain().convertFrom0to1 (gain().getDefaultValue()), 1e-5);
    EXPECT_EQ (presets->getCurrentPresetName(), "Init");
    EXPECT_EQ (bar->presetPill.getButtonText(), "Init");
    EXPECT_EQ (loaded, std::vector<juce::String> { "Init" });
}

TEST_F (HeaderFixture, DeleteAsksFirst)
{
    ASSERT_TRUE (presets->savePreset ("Doomed"));
    bar->refreshPresetLabel();
    const auto file = list()[0].file;

    // Cancel deletes nothing and leaves the label.
    bar->handlePresetMenuResult (HeaderBar::deletePresetItemId, list());
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getName(), "Delete Preset");
    EXPECT_EQ (HeaderBar::deleteConfirmationMessage ("Doomed"), "Delete \"Doomed\"? This cannot be undone.");
    press (*alert, "Cancel");
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (bar->presetPill.getButtonText(), "Doomed");

    // Delete removes the file; the current state is "Init" again.
    bar->handlePresetMenuResult (HeaderBar::deletePresetItemId, list());
    alert = openAlert();
    ASSERT_NE (alert, nullptr);
    press (*alert, "Delete");
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (bar->presetPill.getButtonText(), "Init");

    // The current preset's file is gone already: no question at all.
    ASSERT_TRUE (presets->savePreset ("Gone"));
    list()[0].file.deleteFile();
    bar->handlePresetMenuResult (HeaderBar::deletePresetItemId, list());
    // pump gives any box a chance to open before checking that none did.
    pump();
    EXPECT_EQ (openAlert(), nullptr);
}

TEST_F (HeaderFixture, ConfirmationOutlivingTheBarDoesNothing)
{
    ASSERT_TRUE (presets->savePreset ("Kept"));
    const auto file = list()[0].file;
    bar->handlePresetMenuResult (HeaderBar::deletePresetItemId, list());
    auto* alert = openAlert();
    ASSERT_NE (alert, nullptr);
    // The bar is destroyed while its box is open, so pressing Delete afterwards must leave the
    // file.
    bar.reset();
    press (*alert, "Delete");
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (HeaderFixture, WithoutPresetManagerThePillDoesNothing)
{
    HeaderBar lonely ([] {});
    lonely.handlePresetMenuResult (HeaderBar::initItemId, {});
    lonely.showPresetMenu();
    pump();
    EXPECT_EQ (lonely.presetPill.getButtonText(), "Init");
    // dismissAllActiveMenus returning false shows that no menu was opened.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false);
}

TEST_F (HeaderFixture, HelpMenuItemsAndActions)
{
    EXPECT_EQ (itemsOf (bar->buildHelpMenu()),
               (std::vector<MenuItem> { item (1, "About Ovelin"), item (2, "Check for Updates"), separator,
                                        item (3, "Manual") }));

    std::vector<int> calls;
    bar->onAbout = [&calls] { calls.push_back (1); };
    bar->onCheckForUpdates = [&calls] { calls.push_back (2); };
    bar->onManual = [&calls] { calls.push_back (3); };
    bar->onAudioSettings = [&calls] { calls.push_back (4); };
    // With update info and the callbacks set, the update text replaces "Check for Updates" and an
    // "Audio Settings..." item follows.
    bar->setUpdateInfo (true, "1.2.4");

    EXPECT_EQ (itemsOf (bar->buildHelpMenu()),
               (std::vector<MenuItem> { item (1, "About Ovelin"), item (2, "Update available: 1.2.4"), separator,
                                        item (3, "Manual"), separator, item (4, "Audio Settings...") }));

    // Results 0 and 5 match no item and call nothing. Results 1 to 4 call their callbacks in
    // order.
    for (int r : { 0, 1, 2, 3, 4, 5 })
        bar->handleHelpMenuResult (r);
    EXPECT_EQ (calls, (std::vector<int> { 1, 2, 3, 4 }));

    bar->settingsPill.triggerClick();
    ASSERT_TRUE (runPosted());
    EXPECT_EQ (settingsClicks, 1);

    int snapshots = 0;
    bar->onSnapshot = [&snapshots] { ++snapshots; };
    bar->snapshotPill.triggerClick();
    ASSERT_TRUE (runPosted());
    EXPECT_EQ (snapshots, 1);
}

TEST_F (HeaderFixture, LayoutPacksThePillsToTheRight)
{
    // The help pill sits at 1076 − 28 = 1048 and settings 8 px to its left at 1048 − 8 − 28 =
    // 1012. All pills are 28 high at y 6, which centres them in the 40 px bar.
    EXPECT_EQ (bar->helpPill.getBounds(), juce::Rectangle<int> (1048, 6, 28, 28));
    EXPECT_EQ (bar->settingsPill.getBounds(), juce::Rectangle<int> (1012, 6, 28, 28));
    // "CAL" beside the settings pill, as wide as its text asks.
    const int calWidth = bar->calibrationPill.getIdealWidth();
    EXPECT_EQ (bar->calibrationPill.getBounds(), juce::Rectangle<int> (1004 - calWidth, 6, calWidth, 28));
    // The snapshot pill is 8 px left of CAL.
    const int snapshotX = 1004 - calWidth - 8 - 28;
    EXPECT_EQ (bar->snapshotPill.getBounds(), juce::Rectangle<int> (snapshotX, 6, 28, 28));
    // A 12 px divider lies left of the snapshot pill. The preset pill ends where the divider
    // begins, and the logo fills from x 0 up to the preset pill.
    EXPECT_EQ (bar->divider.getBounds(), juce::Rectangle<int> (snapshotX - 12, 6, 12, 28));
    EXPECT_EQ (bar->presetPill.getRight(), snapshotX - 12);
    EXPECT_EQ (bar->presetPill.getWidth(), bar->presetPill.getIdealWidth());
    EXPECT_EQ (bar->logo.getBounds(), juce::Rectangle<int> (0, 6, bar->presetPill.getX(), 28));

    // A longer preset name widens the pill at once.
    ASSERT_TRUE (presets->savePreset ("A much longer preset name"));
    bar->refreshPresetLabel();
    EXPECT_EQ (bar->presetPill.getWidth(), bar->presetPill.getIdealWidth());
    EXPECT_EQ (bar->presetPill.getRight(), snapshotX - 12);
    EXPECT_EQ (bar->logo.getWidth(), bar->presetPill.getX());
}

TEST_F (HeaderFixture, UpdateDotAndRule)
{
    applyThemePalette (UiTheme::Dark);
    auto render = [this] { return bar->createComponentSnapshot (bar->getLocalBounds(), true, 1.0f); };

    // Without an update the help pill's corner shows no primary-trace dot.
    const juce::Colour dot (ThemeColours::primaryTrace);
    // The dot is looked for 3 px into a spot 8 px left of the help pill's right edge and 2 px
    // below its top.
    const int dotX = bar->helpPill.getRight() - 8 + 3, dotY = bar->helpPill.getY() + 2 + 3;
    // Before any update, that pixel must differ from the dot colour.
    EXPECT_NE (render().getPixelAt (dotX, dotY), dot);

    bar->setUpdateInfo (true, "1.2.4");
    EXPECT_TRUE (bar->isUpdateAvailable());
    EXPECT_EQ (render().getPixelAt (dotX, dotY), dot);
    dumpIfAsked (render(), "HeaderBar");

    // The rule along the bottom edge.
    const auto background = juce::Colour (ThemeColours::background);
    const auto image = render();
    EXPECT_EQ (image.getPixelAt (500, 1), background);
    // The rule lies along row 39, the bottom row of the 40 px bar.
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (700, 39),
                              background.overlaidWith (juce::Colour (ThemeColours::border).withAlpha ((juce::uint8) 0x4c))));
    applyThemePalette (UiTheme::Balanced);
}

TEST_F (HeaderFixture, UpdateInfoRepaintsOnlyOnChange)
{
    bar->setUpdateInfo (true, "1.2.4");
    // The counter is installed after the first call, so only later repaints count.
    auto& repaints = RepaintCounter::installOn (*bar);

    bar->setUpdateInfo (true, "1.2.4");
    EXPECT_EQ (repaints.count, 0);
    bar->setUpdateInfo (true, "1.2.5");
    EXPECT_GT (repaints.count, 0);
    EXPECT_EQ (bar->getLatestVersion(), "1.2.5");
}

TEST_F (HeaderFixture, HoverHintsOneAtATime)
{
    HintManager hints;
    bar->setHintManager (&hints);
    auto current = [&hints] { return hints.getCurrentContent().caption + " / " + hints.getCurrentContent().text; };

    bar->mouseEnter (mouseAt (bar->presetPill, { 5, 5 }));
    EXPECT_EQ (current(), "CLICK / Preset menu");
    // Straight onto the snapshot pill: the preset hint goes, one header hint remains.
    bar->mouseEnter (mouseAt (bar->snapshotPill, { 5, 5 }));
    EXPECT_EQ (current(), "CLICK | KEY E / Save a PNG of this view");
    bar->mouseExit (mouseAt (bar->snapshotPill, { 5, 5 }));
    EXPECT_EQ (current(), " / ");

    bar->mouseEnter (mouseAt (bar->settingsPill, { 5, 5 }));
    EXPECT_EQ (current(), "CLICK / Analyzer settings");
    bar->mouseEnter (mouseAt (bar->helpPill, { 5, 5 }));
    EXPECT_EQ (current(), "CLICK / Help menu");
    // The logo has no hint, so entering it leaves the help hint current.
    bar->mouseEnter (mouseAt (bar->logo, { 5, 5 })); // no hint of its own: the last one stays
    EXPECT_EQ (current(), "CLICK / Help menu");

    bar.reset(); // destruction releases the bar's hint
    EXPECT_EQ (current(), " / ");
}

TEST_F (HeaderFixture, LogoClicksReachTheCallbacks)
{
    int letters = 0;
    std::vector<bool> animation;
    bar->onLogoLetterClick = [&letters] { ++letters; };
    bar->onLogoAnimationToggled = [&animation] (bool on) { animation.push_back (on); };

    // The logo's callbacks are called directly, and the bar is expected to forward them.
    bar->logo.onAnimationToggled (true);
    bar->logo.onLetterClick();
    EXPECT_EQ (letters, 1);
    EXPECT_EQ (animation, std::vector<bool> { true });
}

TEST (HeaderBarCalibration, TheCalPillCallsTheCalibrationOpener)
{
    int opened = 0;
    // The second constructor argument is the calibration opener, which runs on a CAL click.
    HeaderBar bar ([] {}, [&opened] { ++opened; });
    EXPECT_EQ (bar.calibrationPill.getButtonText(), "CAL");
    bar.calibrationPill.triggerClick();
    ASSERT_TRUE (bartest::runPosted());
    EXPECT_EQ (opened, 1);
}
