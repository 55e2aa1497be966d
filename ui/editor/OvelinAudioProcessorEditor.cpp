#include "ui/editor/OvelinAudioProcessorEditor.h"
#include "engine/OvelinAudioProcessor.h"
#include "engine/SettingsStore.h"
#include "ui/look/SiteLinks.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/SpectrumAnalyzer.h"

OvelinAudioProcessorEditor::OvelinAudioProcessorEditor (OvelinAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), spectrum (std::make_unique<SpectrumAnalyzer>())
{
    applyThemePalette (loadUiTheme());
    lookAndFeel->lookAndFeel.applyPalette();
    setLookAndFeel (&lookAndFeel->lookAndFeel);
    spectrum->applyThemeColours();

    hints.setListener ([this] (const HintManager::HintContent& content) { hintBar.setHint (content); });
    hints.setDefaultContent ({ "HOVER", "To see tooltips" });

    addAndMakeVisible (*spectrum);
    processor.sinks.addAudioSink (spectrum.get());
    processor.sinks.addGhostSink (spectrum.get());
    spectrum->setSampleRate (processor.getSampleRate());

    footer = std::make_unique<FooterBar> (processor, processor.parameters, spectrum.get(), nullptr);
    footer->setHintManager (&hints);
    addAndMakeVisible (*footer);

    header = std::make_unique<HeaderBar> ([] {});
    header->setHintManager (&hints);
    header->onAbout = [this] { toggleAbout(); };
    header->onManual = [] { SiteLinks::openManual(); };
    header->onCheckForUpdates = [] { SiteLinks::openDownloadPage(); };
    addAndMakeVisible (*header);

    hintBar.connectTo (*spectrum, [this] { saveSpectrumSettings (*spectrum, ThemeColours::theme); });
    hintBar.showSettingsOf (*spectrum);
    addAndMakeVisible (hintBar);

    presets = std::make_unique<PresetManager> (processor.parameters);
    header->setPresetManager (presets.get());

    setSize (1280, 720);
}

OvelinAudioProcessorEditor::~OvelinAudioProcessorEditor()
{
    // No broadcast may reach the view once it is gone: ghost sinks first, then audio sinks.
    processor.sinks.removeGhostSink (spectrum.get());
    processor.sinks.removeAudioSink (spectrum.get());
    setLookAndFeel (nullptr);
}

void OvelinAudioProcessorEditor::toggleAbout()
{
    if (about != nullptr)
    {
        about.reset();
        return;
    }

    about = std::make_unique<AboutPanel> ("Version " OVELIN_VERSION_STRING);
    // Closed from its own button or key: deleted after the click has finished.
    about->onClose = [this]
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<OvelinAudioProcessorEditor> (this)]
                                         {
                                             if (safe != nullptr)
                                                 safe->about.reset();
                                         });
    };
    addAndMakeVisible (*about);
    resized();
    about->grabKeyboardFocus();
}

void OvelinAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (ThemeColours::background));
}

void OvelinAudioProcessorEditor::resized()
{
    auto area = getLocalBounds();
    hintBar.setBounds (area.removeFromBottom (HintBar::preferredHeight));
    header->setBounds (area.removeFromTop (HeaderBar::preferredHeight));
    footer->setBounds (area.removeFromBottom (FooterBar::preferredHeight));
    spectrum->setBounds (area);
    if (about != nullptr)
        about->setBounds (getLocalBounds().withSizeKeepingCentre (AboutPanel::defaultWidth, AboutPanel::defaultHeight));
}
