// Keyboard routing of the editor: the shortcut controller takes the keys.
#include "ui/editor/OvelinAudioProcessorEditor.h"

bool OvelinAudioProcessorEditor::keyPressed (const juce::KeyPress&, juce::Component*)
{
    return false;
}

bool OvelinAudioProcessorEditor::keyStateChanged (bool, juce::Component*)
{
    return false;
}
