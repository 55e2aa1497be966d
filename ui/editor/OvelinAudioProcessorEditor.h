#pragma once

#include "engine/IDisplayStateSync.h"
#include "engine/PresetManager.h"
#include "ui/look/AboutPanel.h"
#include "ui/look/FooterBar.h"
#include "ui/look/HeaderBar.h"
#include "ui/look/HintBar.h"
#include "ui/look/HintManager.h"
#include "ui/look/OvelinLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class OvelinAudioProcessor;
class SpectrumAnalyzer;

/** The plug-in window (stand-in until the editor shell is built): the header bar, the
    live spectrum view, the footer bar and the hint bar, so that the program looks like
    the product. Message thread only. */
class OvelinAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public IDisplayStateSync
{
public:
    explicit OvelinAudioProcessorEditor (OvelinAudioProcessor&);
    ~OvelinAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // IDisplayStateSync: the stand-in window has no controls whose state it could copy.
    void syncDisplayStateToProcessor() override {}

private:
    void toggleAbout();

    OvelinAudioProcessor& processor;
    std::shared_ptr<OvelinLnfHolder> lookAndFeel = OvelinLnfHolder::getShared();
    HintManager hints;
    // The live spectrum, registered as audio and ghost sink for the life of the window.
    std::unique_ptr<SpectrumAnalyzer> spectrum;
    std::unique_ptr<FooterBar> footer;
    std::unique_ptr<HeaderBar> header;
    HintBar hintBar;
    std::unique_ptr<PresetManager> presets;
    std::unique_ptr<AboutPanel> about;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OvelinAudioProcessorEditor)
};
