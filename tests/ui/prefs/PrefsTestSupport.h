#pragma once

// The fixture every preferences test builds on: the real spectrum view, a real processor
// (its parameter tree) and a settings file that starts empty for each test.
#include "engine/OvelinAudioProcessor.h"
#include "engine/SettingsStore.h"
#include "engine/UpdateChecker.h"
#include "platform/Folders.h"
#include "ui/look/BarTestSupport.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/SpectrumAnalyzer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <vector>

namespace ovelin::test
{
/** Empties the settings file, keeping only today's update check (so that no processor a
    test builds reaches the network). */
inline void resetSettingsFile()
{
    Folders::getSettingsFile().deleteFile();
    saveSettingText (SettingsKeys::lastUpdateCheckDate, todayDateString());
}

/** What the settings file holds under a key right now, as text; nothing when absent. */
inline std::optional<juce::String> storedText (juce::StringRef key)
{
    return openSettings().findText (key);
}

inline std::optional<double> storedDouble (juce::StringRef key)
{
    return openSettings().findDouble (key);
}

inline std::optional<bool> storedBool (juce::StringRef key)
{
    return openSettings().findBool (key);
}

inline std::optional<int> storedInt (juce::StringRef key)
{
    return openSettings().findInt (key);
}

/** Counts the saves of the settings file by its modification: each save replaces the file. */
inline juce::String settingsFileContent()
{
    return Folders::getSettingsFile().loadFileAsString();
}

inline float plain (OvelinAudioProcessor& processor, const char* id)
{
    return processor.parameters.getRawParameterValue (id)->load();
}

/** A synthetic left-button mouse event on c at (x, y), pressed at downAt (c's coordinates). */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::Point<float> downAt, bool buttonDown)
{
    const auto now = juce::Time::getCurrentTime();
    const auto mods = buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downAt, now, 1, p != downAt);
}

/** A left-button drag on c from the first point through the others, delivered to c's own
    handlers (no pointer of the X server is moved). */
inline void dragThrough (juce::Component& c, std::initializer_list<juce::Point<float>> points)
{
    const auto start = *points.begin();
    c.mouseDown (mouseAt (c, start, start, true));
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        c.mouseDrag (mouseAt (c, *it, start, true));
    const auto last = *(points.end() - 1);
    c.mouseUp (mouseAt (c, last, start, false));
}

/** Real spectrum view (timer stopped: the tests drive it), processor and a fresh settings file,
    in the Balanced theme. */
class PrefsFixture : public ::testing::Test
{
protected:
    PrefsFixture()
    {
        resetSettingsFile();
        applyThemePalette (UiTheme::Balanced);
        view.stopTimer();
        view.setVisible (true); // a hidden view analyses nothing
        view.setSize (800, 400);
    }

    ~PrefsFixture() override
    {
        applyThemePalette (UiTheme::Balanced);
    }

    /** Moves a slider as a user's typed value does (one change outside a drag). */
    static void type (juce::Slider& slider, double value) { slider.setValue (value, juce::sendNotificationSync); }

    /** Drags a horizontal slider's thumb with the mouse from one x to the others (slider
        coordinates, at the track's middle height). */
    static void drag (juce::Slider& slider, std::initializer_list<float> xs)
    {
        std::vector<juce::Point<float>> points;
        for (const auto x : xs)
            points.push_back ({ x, (float) slider.getHeight() * 0.5f });
        const auto start = points.front();
        slider.mouseDown (mouseAt (slider, start, start, true));
        for (size_t i = 1; i < points.size(); ++i)
            slider.mouseDrag (mouseAt (slider, points[i], start, true));
        slider.mouseUp (mouseAt (slider, points.back(), start, false));
    }

    /** Picks a combo item as a user does. */
    static void choose (juce::ComboBox& box, int itemId) { box.setSelectedId (itemId, juce::sendNotificationSync); }

    /** Clicks a button through JUCE's own click path (which flips a toggling button first) and
        returns once the posted click has arrived. */
    static void click (juce::Button& button)
    {
        button.triggerClick();
        ASSERT_TRUE (bartest::runPosted()) << "the click never arrived";
    }

    /** Runs the message loop until what was posted so far (a click, a change message) has
        been delivered. */
    static void runPosted() { ASSERT_TRUE (bartest::runPosted()) << "a posted message never arrived"; }

    SpectrumAnalyzer view;
    OvelinAudioProcessor processor;
};
} // namespace ovelin::test
