// Overlay panels and dialogs. The About panel opens over a backdrop; the preferences and
// calibration panels, the preset dialog, the snapshot and the game come with their own code.
#include "ui/editor/OvelinAudioProcessorEditor.h"

void OvelinAudioProcessorEditor::togglePreferences() {}
void OvelinAudioProcessorEditor::toggleCalibration() {}
void OvelinAudioProcessorEditor::toggleGame() {}
void OvelinAudioProcessorEditor::showSavePresetDialog() {}
void OvelinAudioProcessorEditor::takeSnapshot() {}

void OvelinAudioProcessorEditor::toggleAbout()
{
    if (aboutPanel != nullptr)
    {
        aboutPanel.reset();
        panelBackdrop.reset();
        return;
    }

    // Closed from its own button, key or the backdrop: hidden at once, deleted after the
    // event that closed it has finished.
    auto close = [safeThis = juce::Component::SafePointer<OvelinAudioProcessorEditor> (this)]
    {
        if (safeThis == nullptr || safeThis->aboutPanel == nullptr)
            return;
        safeThis->aboutPanel->setVisible (false);
        if (safeThis->panelBackdrop != nullptr)
            safeThis->panelBackdrop->setVisible (false);

        juce::MessageManager::callAsync ([safeThis, panel = juce::Component::SafePointer<juce::Component> (safeThis->aboutPanel.get())]
                                         {
                                             if (safeThis != nullptr && panel != nullptr && safeThis->aboutPanel.get() == panel.getComponent())
                                             {
                                                 safeThis->aboutPanel.reset();
                                                 safeThis->panelBackdrop.reset();
                                             }
                                         });
    };

    panelBackdrop = std::make_unique<PanelBackdrop>();
    panelBackdrop->onClick = close;
    contentRoot.addAndMakeVisible (*panelBackdrop);

    aboutPanel = std::make_unique<AboutPanel> ("Version " OVELIN_VERSION_STRING);
    aboutPanel->onClose = close;
    contentRoot.addAndMakeVisible (*aboutPanel);
    layoutContent (contentRoot.getLocalBounds());
    aboutPanel->grabKeyboardFocus();
}
