// SpectrumAnalyzer: saving the held curves as a target curve, loading one back, and the
// target's paths. A refused file or a failed save is told on the hint bar. The file format
// and its checks are in TargetCurveFile. Message thread only.
#include "ui/spectrum/SpectrumAnalyzer.h"

#include "platform/Folders.h"
#include "ui/spectrum/TargetCurveFile.h"

namespace
{
constexpr int priorityMessage = 30; // the program's own messages outrank hover hints (20)
constexpr int messageMilliseconds = 2500;
const char* const messageCaption = "TARGET CURVE";
} // namespace

juce::String SpectrumAnalyzer::makeTargetCurveText() const
{
    TargetCurveFile::Contents contents;
    contents.fftSize = fftSize;
    contents.numBins = numBins;
    contents.sampleRate = sampleRate;
    contents.minDb = axis.minDb;
    contents.maxDb = axis.maxDb;
    contents.minFrequency = axis.minFrequency;
    contents.maxFrequency = axis.maxFrequency;
    contents.channelMode = channelMode;
    contents.primaryDb = &peakHold.holdPrimaryDb;
    contents.secondaryDb = &peakHold.holdSecondaryDb;
    return TargetCurveFile::writeTargetCurveJson (contents);
}

void SpectrumAnalyzer::saveTargetCurve()
{
    if (! peakHold.enabled || peakHold.holdPrimaryDb.empty())
        return;

    const auto text = makeTargetCurveText(); // the curve as it is now

    fileChooser = std::make_unique<juce::FileChooser> ("Save Target Curve", Folders::getDocumentsFolder(), "*.json");
    const juce::Component::SafePointer<SpectrumAnalyzer> safeThis (this);

    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis, text] (const juce::FileChooser& chooser)
                              {
                                  const auto chosen = chooser.getResult();

                                  if (safeThis != nullptr && chosen != juce::File())
                                      safeThis->saveTargetCurveText (chosen, text);
                              });
}

juce::Result SpectrumAnalyzer::saveTargetCurveText (const juce::File& chosen, const juce::String& text)
{
    auto result = TargetCurveFile::saveText (TargetCurveFile::withJsonExtension (chosen), text);

    if (result.failed())
        showMessage (result.getErrorMessage());

    return result;
}

void SpectrumAnalyzer::loadTargetCurve (std::function<void (bool loaded)> onResult)
{
    fileChooser = std::make_unique<juce::FileChooser> ("Load Target Curve", Folders::getDocumentsFolder(), "*.json");
    const juce::Component::SafePointer<SpectrumAnalyzer> safeThis (this);

    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis, onResult] (const juce::FileChooser& chooser)
                              {
                                  if (safeThis == nullptr)
                                      return;

                                  const auto chosen = chooser.getResult();
                                  const bool loaded = chosen != juce::File() && safeThis->loadTargetCurveFrom (chosen);

                                  if (onResult)
                                      onResult (loaded);
                              });
}

bool SpectrumAnalyzer::loadTargetCurveFrom (const juce::File& file)
{
    auto result = juce::Result::ok();

    try
    {
        result = TargetCurveFile::readTargetCurveJson (targetCurve, file);
    }
    catch (...)
    {
        targetCurve.reset();
        result = juce::Result::fail ("The file cannot be read");
    }

    if (result.wasOk())
        updateTargetPaths();
    else
        showMessage ("Not loaded: " + result.getErrorMessage());

    // Also after a refusal: the refused file took away the curve shown before.
    markCurvesChanged();
    return result.wasOk();
}

void SpectrumAnalyzer::clearTargetCurve()
{
    targetCurve.reset();
    markCurvesChanged();
}

void SpectrumAnalyzer::updateTargetPaths()
{
    const float h = curveAreaHeight();
    targetCurve.updatePaths (plotBounds.getWidth(), { 0.0f, h }, { splitView ? h : 0.0f, h }, pathBuilder, binLayout());
}

void SpectrumAnalyzer::showMessage (const juce::String& text)
{
    if (hintManager == nullptr)
        return;

    messageHint = hintManager->push (messageCaption, text, priorityMessage);
    const int shown = ++messageCount;

    juce::Timer::callAfterDelay (messageMilliseconds,
                                 [safeThis = juce::Component::SafePointer<SpectrumAnalyzer> (this), shown]
                                 {
                                     // A newer message keeps its own time.
                                     if (safeThis != nullptr && safeThis->messageCount == shown)
                                         safeThis->messageHint.release();
                                 });
}
