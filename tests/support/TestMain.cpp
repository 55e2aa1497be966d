// Main of every test executable: a fresh temporary HOME, then JUCE's GUI
// initialisation on this (the message) thread, then GoogleTest.
#include "engine/SettingsStore.h"
#include "engine/UpdateChecker.h"
#include "support/TempHome.h"
#include "support/X11Atoms.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    ovelin::test::installTempHome();
    // No test may reach the maker's real web site: every processor a test builds finds
    // today's update check made. The network tests clear it where they need a check.
    saveSettingText (SettingsKeys::lastUpdateCheckDate, todayDateString());
    ovelin::test::internWindowManagerAtoms(); // before JUCE opens the display
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    ovelin::test::removeTempHome();
    return result;
}
