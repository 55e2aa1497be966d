/*
 * Checks that a freshly built processor reports its name, has two input buses and has one output
 * bus.
 */
#include "engine/OvelinAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessorSmoke, NameAndBuses)
{
    OvelinAudioProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Ovelin"));
    EXPECT_EQ (processor.getBusCount (true), 2);
    EXPECT_EQ (processor.getBusCount (false), 1);
}
