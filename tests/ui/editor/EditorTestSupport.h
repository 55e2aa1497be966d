#pragma once

#include "engine/OvelinAudioProcessor.h"
#include "engine/SettingsStore.h"
#include "platform/Folders.h"
#include "ui/look/BarTestSupport.h"
#include "ui/editor/OvelinAudioProcessorEditor.h"
#include "ui/look/ThemeColours.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace editortest
{
using bartest::pump;
using bartest::pumpUntil;
using bartest::runPosted;

/** A "Display" tree with just these properties. */
inline juce::ValueTree displayWith (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree tree ("Display");
    for (const auto& [name, value] : properties)
        tree.setProperty (name, value, nullptr);
    return tree;
}

/** Every test starts from no settings file (the temporary HOME is shared by the process);
    the update check of today counts as made, so no processor reaches the network. */
inline void clearSettings()
{
    Folders::getSettingsFile().deleteFile();
    saveSettingText (SettingsKeys::lastUpdateCheckDate, todayDateString());
}

/** A processor and, on demand, its editor, with the settings cleared before either. */
struct EditorFixture : ::testing::Test
{
    std::unique_ptr<OvelinAudioProcessor> processor;
    std::unique_ptr<OvelinAudioProcessorEditor> editor;

    void SetUp() override
    {
        clearSettings();
        processor = std::make_unique<OvelinAudioProcessor>();
    }

    void TearDown() override
    {
        editor.reset();
        processor.reset();
        applyThemePalette (2);
    }

    OvelinAudioProcessorEditor& open()
    {
        editor.reset (static_cast<OvelinAudioProcessorEditor*> (processor->createEditor()));
        return *editor;
    }

    void close() { editor.reset(); }

    /** The editor's plug-in state as a host saves it. */
    juce::MemoryBlock savedState()
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }

    /** A plug-in state blob whose display child is the given tree. */
    juce::MemoryBlock stateWithDisplay (const juce::ValueTree& display)
    {
        juce::ValueTree state ("PluginState");
        state.setProperty ("version", 1, nullptr);
        state.appendChild (processor->parameters.copyState(), nullptr);
        state.appendChild (display.createCopy(), nullptr);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*state.createXml(), block);
        return block;
    }

    void restore (const juce::MemoryBlock& block)
    {
        processor->setStateInformation (block.getData(), (int) block.getSize());
    }
};
} // namespace editortest
