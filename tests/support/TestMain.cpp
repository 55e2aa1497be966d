// Main of every test executable: a fresh temporary HOME, then JUCE's GUI
// initialisation on this (the message) thread, then GoogleTest.
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    ovelin::test::installTempHome();
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    ovelin::test::removeTempHome();
    return result;
}
