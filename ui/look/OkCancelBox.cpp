/*
 * Shows an OK/Cancel box through JUCE's alert window and hands its result to the caller's callback
 * on the message thread.
 */
#include "ui/look/OkCancelBox.h"

void showOkCancelBoxAsync (juce::MessageBoxIconType icon,
                           const juce::String& title,
                           const juce::String& message,
                           const juce::String& okText,
                           const juce::String& cancelText,
                           juce::Component* associatedComponent,
                           std::function<void (int result)> onResult)
{
    juce::AlertWindow::showOkCancelBox (icon, title, message, okText, cancelText, associatedComponent,
                                        juce::ModalCallbackFunction::create (
                                            [callback = std::move (onResult)] (int result)
                                            {
                                                // An empty onResult is skipped instead of being
                                                // called, so a caller that does not care about the
                                                // outcome may pass none.
                                                if (callback)
                                                    callback (result);
                                            }));
}
