// What the user sees where a closed menu was: the editor in a top-level window of the test's X
// display, a header menu opened and an entry chosen by real X input (XTest), and the window's
// pixels read back from the X server, which shows whatever was last drawn there.
#include "support/XTestInput.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/editor/StandaloneHooks.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using ovelin::test::XTestInput;

namespace
{
using editortest::EditorFixture;

/** What the screen shows of an area of an X window (opaque ARGB), or a null image when it
    cannot be read. Read from the root window at the window's place: the window's own image may
    come from a backing store, which holds the editor's last painting and never a menu's. */
juce::Image pictureOnScreen (unsigned long window, juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return {};

    juce::Image picture;
    XSync (display, False);

    Window child = 0;
    int rx = 0, ry = 0;
    XTranslateCoordinates (display, (Window) window, DefaultRootWindow (display), area.getX(), area.getY(), &rx, &ry, &child);
    if (auto* x = XGetImage (display, DefaultRootWindow (display), rx, ry, (unsigned) area.getWidth(),
                             (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        picture = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int px = 0; px < area.getWidth(); ++px)
                pixels.setPixelColour (px, y, juce::Colour ((juce::uint32) (XGetPixel (x, px, y) | 0xff000000u)));

        XDestroyImage (x);
    }

    XCloseDisplay (display);
    return picture;
}

/** How many pixels differ between two pictures of one size (all of them when the sizes differ). */
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight(), 1);

    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return count;
}

/** The picture of an area of a window once it is as wanted and the same in three readings in a
    row (the paints that follow one another, and the pieces of one, have reached the screen),
    or the last one read when that does not come within 10 s. */
juce::Image settledPicture (unsigned long window, juce::Rectangle<int> area, const std::function<bool (const juce::Image&)>& wanted)
{
    juce::Image last;
    const auto giveUp = juce::Time::getMillisecondCounter() + 10000;
    for (int same = 0; juce::Time::getMillisecondCounter() < giveUp;)
    {
        auto now = pictureOnScreen (window, area);
        same = now.isValid() && wanted (now) && last.isValid() && differingPixels (now, last) == 0 ? same + 1 : 0;
        last = now;
        if (same == 2)
            break;
        XTestInput::pump (50);
    }
    return last;
}

/** Whether the editor has painted this picture of it: its background colour shows somewhere
    (a window never painted shows what the screen had there). */
bool showsThePaintedEditor (const juce::Image& picture)
{
    const juce::Colour background (ThemeColours::background);
    for (int y = 0; y < picture.getHeight(); y += 4)
        for (int x = 0; x < picture.getWidth(); x += 4)
            if (picture.getPixelAt (x, y) == background)
                return true;
    return false;
}

/** The pop-up menu window on screen, or null. */
juce::Component* openMenuWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* c = desktop.getComponent (i); c->isShowing() && c->isCurrentlyModal (false) && c->getNumChildComponents() > 0)
            return c;
    return nullptr;
}

struct MenuPicture : EditorFixture
{
    XTestInput input;
    int audioSettingsShown = 0;

    void SetUp() override
    {
        // The standalone program's help menu, with its audio settings entry.
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        // As the standalone program does: a dialog opens at once (centred on the screen, away
        // from the menu).
        StandaloneHooks::setAudioSettingsOpener ([this]
        {
            ++audioSettingsShown;
            auto content = std::make_unique<juce::Component>();
            content->setSize (300, 200);
            juce::DialogWindow::LaunchOptions options;
            options.content.setOwned (content.release());
            options.dialogTitle = "Audio Settings";
            options.useNativeTitleBar = true;
            options.resizable = false;
            options.launchAsync();
        });
        EditorFixture::SetUp();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        EXPECT_TRUE (editortest::runPosted()); // the menus' and dialogs' ends, which they post
        EditorFixture::TearDown();
        StandaloneHooks::setAudioSettingsOpener ({});
    }

    OvelinAudioProcessorEditor& show()
    {
        auto& e = open();
        // Against the screen's right edge: the help menu then opens leftwards, wholly over the editor.
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        e.setTopLeftPosition (screen.getRight() - e.getWidth(), 40);
        e.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        e.setVisible (true);
        EXPECT_TRUE (XTestInput::pumpUntil ([&] { return e.isShowing() && e.getPeer() != nullptr; }));
        EXPECT_TRUE (input.waitUntilViewable (windowOf (e)));
        input.sync (300);
        return e;
    }

    unsigned long windowOf (const juce::Component& c) const
    {
        return (unsigned long) (juce::pointer_sized_int) c.getPeer()->getNativeHandle();
    }
};
} // namespace

TEST_F (MenuPicture, WhatAChosenHelpMenuEntryCoveredIsPaintedAgainAtOnce)
{
    auto& e = show();
    ASSERT_TRUE (e.getHeaderBar()->onAudioSettings != nullptr) << "the standalone's help menu";
    const auto beforeMenu = settledPicture (windowOf (e), e.getLocalBounds(), showsThePaintedEditor);
    ASSERT_TRUE (showsThePaintedEditor (beforeMenu)) << "the editor never painted";

    input.clickOn (e.getHeaderBar()->helpPill);
    juce::Component* menu = nullptr;
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return (menu = openMenuWindow()) != nullptr; })) << "no menu";
    const juce::Component::SafePointer<juce::Component> menuWindow (menu);
    const auto covered = (menu->getScreenBounds() - e.getScreenPosition()).getIntersection (e.getLocalBounds());
    ASSERT_FALSE (covered.isEmpty());
    // The menu drawn over the editor.
    const auto withMenu = settledPicture (windowOf (e), covered, [&] (const juce::Image& now)
                                          { return differingPixels (now, beforeMenu.getClippedImage (covered)) > 0; });

    // As a hand does: onto "Audio Settings...", the last entry, then the click.
    auto* entry = menu->getChildComponent (menu->getNumChildComponents() - 1);
    const auto at = XTestInput::screenPixelOf (*entry, entry->getLocalBounds().getCentre());
    input.moveMouse (at.x, at.y);
    input.sync (300);
    input.mouseDown();
    input.mouseUp();
    ASSERT_TRUE (XTestInput::pumpUntil ([&] { return audioSettingsShown == 1 && menuWindow == nullptr; }));
    // The pointer leaves, so that no control under the menu's place shows a hover.
    input.moveMouse (e.getScreenX() + 300, e.getScreenY() + 300);
    // Where the editor paints the covered area again, the menu's picture goes.
    const auto afterClosing = settledPicture (windowOf (e), covered, [&] (const juce::Image& now) { return differingPixels (now, withMenu) > 0; });

    // The editor painted whole again, as it then is on the screen.
    e.repaint();
    const auto afterRepaint = settledPicture (windowOf (e), covered, [] (const juce::Image&) { return true; });

    ASSERT_TRUE (afterRepaint.isValid());
    EXPECT_GT (differingPixels (withMenu, afterRepaint), 0) << "the pictures must show the menu while it is open";
    EXPECT_EQ (differingPixels (afterClosing, afterRepaint), 0);
}
