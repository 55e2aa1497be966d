// SpectrumAnalyzer: saving the held curves as a target curve, loading one back, and the
// target's paths. Message thread only.
#include "ui/spectrum/SpectrumAnalyzer.h"

#include "ui/spectrum/TargetCurveFile.h"

namespace
{
juce::File documentsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}
} // namespace

void SpectrumAnalyzer::saveTargetCurve()
{
    if (! peakHold.enabled || peakHold.holdPrimaryDb.empty())
        return;

    TargetCurveFile::Contents contents;
    contents.fftSize = fftSize;
    contents.numBins = numBins;
    contents.sampleRate = sampleRate;
    contents.minDb = axis.minDb;
    contents.maxDb = axis.maxDb;
    contents.minFrequency = axis.minFrequency;
    contents.maxFrequency = axis.maxFrequency;
    contents.channelMode = channelMode;
    // `contents` points at the held vectors instead of copying them. That is only sound because
    // `writeTargetCurveJson` reads them right away, on the next lines, before any dialog opens.
    contents.primaryDb = &peakHold.holdPrimaryDb;
    contents.secondaryDb = &peakHold.holdSecondaryDb;
    const auto text = TargetCurveFile::writeTargetCurveJson (contents); // the curve as it is now

    // `launchAsync` needs its `FileChooser` to stay alive until the callback runs. So it is kept
    // in a member, not a local.
    fileChooser = std::make_unique<juce::FileChooser> ("Save Target Curve", documentsFolder(), "*.json");
    // The SafePointer becomes null if the analyzer is deleted while the dialog is open. Each
    // callback checks it first and then does nothing.
    const juce::Component::SafePointer<SpectrumAnalyzer> safeThis (this);

    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis, text] (const juce::FileChooser& chooser)
                              {
                                  if (safeThis == nullptr)
                                      return;

                                  const auto chosen = chooser.getResult();

                                  // A default `juce::File` means the dialog was cancelled, so
                                  // nothing is written.
                                  if (chosen != juce::File())
                                      TargetCurveFile::saveText (TargetCurveFile::withJsonExtension (chosen), text);
                              });
}

// `onResult` gets false on cancel or on a failed read. It is never called when the analyzer was
// deleted before the dialog closed.
void SpectrumAnalyzer::loadTargetCurve (std::function<void (bool loaded)> onResult)
{
    fileChooser = std::make_unique<juce::FileChooser> ("Load Target Curve", documentsFolder(), "*.json");
    const juce::Component::SafePointer<SpectrumAnalyzer> safeThis (this);

    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis, onResult] (const juce::FileChooser& chooser)
                              {
                                  if (safeThis == nullptr)
                                      return;

                                  const auto chosen = chooser.getResult();
                                  bool loaded = false;

                                  if (chosen != juce::File())
                                      loaded = safeThis->loadTargetCurveFrom (chosen);

                                  // `onResult` may be an empty function.
                                  if (onResult)
                                      onResult (loaded);
                              });
}

bool SpectrumAnalyzer::loadTargetCurveFrom (const juce::File& file)
{
    bool loaded = false;

    try
    {
        // `loaded` is true only when the file read returns a Result that `wasOk()`.
        loaded = TargetCurveFile::readTargetCurveJson (targetCurve, file).wasOk();
    }
    catch (const std::exception&) // e.g. out of memory on a huge file
    {
        // After an exception, the curve is reset so that no partly read data is drawn. `loaded`
        // stays false.
        targetCurve.reset();
    }

    if (loaded)
    {
        // The paths are rebuilt for the current plot before the change is flagged, so the next
        // repaint draws the new curve.
        updateTargetPaths();
        markCurvesChanged();
    }

    return loaded;
}

void SpectrumAnalyzer::clearTargetCurve()
{
    targetCurve.reset();
    markCurvesChanged();
}

void SpectrumAnalyzer::updateTargetPaths()
{
    const float h = curveAreaHeight();
    // Each Area is (y offset, height). With h = 200 in split view, primary uses y 0..200 and
    // secondary uses y 200..400. Otherwise both curves share y 0..200.
    targetCurve.updatePaths (plotBounds.getWidth(), { 0.0f, h }, { splitView ? h : 0.0f, h }, pathBuilder, binLayout());
}
