#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** Shows an asynchronous OK/Cancel message box and calls onResult on the message
    thread with 1 when the first button was chosen and 0 for the second button or a
    dismissal, whether the box is drawn by JUCE or by the system.

    (JUCE 8 calls this MessageBoxOptions::makeOkCancel shown through AlertWindow::showAsync;
    JUCE 7 offers the same box and result mapping through AlertWindow::showOkCancelBox.)
    Message thread. */
void showOkCancelBoxAsync (juce::MessageBoxIconType icon,
                           const juce::String& title,
                           const juce::String& message,
                           const juce::String& okText,
                           const juce::String& cancelText,
                           juce::Component* associatedComponent,
                           std::function<void (int result)> onResult);
