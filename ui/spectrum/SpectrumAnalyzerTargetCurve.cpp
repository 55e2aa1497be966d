// SpectrumAnalyzer: saving the held curves as a target-curve file and loading one back, with
// the file dialogs, and the short messages on the hint bar when a file is refused or a save
// fails. The file format and its checks are in TargetCurveFile. Message thread only.
#include "ui/spectrum/SpectrumAnalyzer.h"

#include "platform/Folders.h"
#include "ui/look/ThemeColours.h"
#include "ui/spectrum/TargetCurveFile.h"

namespace
{
constexpr int priorityMessage = 30;     // the editor's own messages outrank hover hints (20)
constexpr int messageMilliseconds = 2500;
const char* const messageCaption = "TARGET CURVE";

constexpr float dashedStrokeWidth = 1.2f;
constexpr float dashedAlpha = 0.7f;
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

    // The text is made now, so the file holds the curve as it was when the user asked.
    auto text = makeTargetCurveText();

    fileChooser = std::make_unique<juce::FileChooser> ("Save Target Curve", Folders::getDocumentsFolder(), "*.json");
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis = juce::Component::SafePointer<SpectrumAnalyzer> (this),
                               text = std::move (text)] (const juce::FileChooser& chooser)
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
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safeThis = juce::Component::SafePointer<SpectrumAnalyzer> (this),
                               onResult = std::move (onResult)] (const juce::FileChooser& chooser)
                              {
                                  if (safeThis == nullptr)
                                      return;

                                  const auto chosen = chooser.getResult();
                                  const bool loaded = chosen != juce::File() && safeThis->loadTargetCurveFile (chosen);

                                  if (onResult)
                                      onResult (loaded);
                              });
}

bool SpectrumAnalyzer::loadTargetCurveFile (const juce::File& file)
{
    juce::Result result = juce::Result::ok();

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
    {
        const float h = splitView ? plotBounds.getHeight() * 0.5f : plotBounds.getHeight();
        targetCurve.updatePaths (plotBounds.getWidth(), { 0.0f, h }, { splitView ? h : 0.0f, h }, pathBuilder,
                                 { fftSize, sampleRate, numBins });
    }
    else
    {
        showMessage ("Not loaded: " + result.getErrorMessage());
    }

    // Also after a refusal: the refused file cleared the curve shown before.
    curveLayerDirty = true;
    repaint();
    return result.wasOk();
}

void SpectrumAnalyzer::setTargetVisible (bool visible)
{
    targetVisible = visible;
    curveLayerDirty = true;
    repaint();
}

void SpectrumAnalyzer::drawTargetLayer (juce::Graphics& g)
{
    if (! targetCurve.loaded || ! targetVisible)
        return;

    const float areaHeight = splitView ? plotBounds.getHeight() * 0.5f : plotBounds.getHeight();
    targetCurve.updatePaths (plotBounds.getWidth(), { 0.0f, areaHeight }, { splitView ? areaHeight : 0.0f, areaHeight },
                             pathBuilder, { fftSize, sampleRate, numBins });

    const int width = juce::roundToInt (plotBounds.getWidth());
    const int height = juce::roundToInt (plotBounds.getHeight());

    if (width <= 0 || height <= 0)
        return;

    // The target is drawn in the colours of the ghost trace.
    const auto primary = juce::Colour (ThemeColours::referencePrimary);
    const auto secondary = juce::Colour (ThemeColours::referenceSecondary);
    auto& t = targetCurve;

    if (t.targetImageDirty || ! t.targetImage.isValid() || t.targetImage.getWidth() != width
        || t.targetImage.getHeight() != height || t.imagePrimaryColour != primary || t.imageSecondaryColour != secondary
        || t.imagePrimaryVisible != primaryVisible || t.imageSecondaryVisible != secondaryVisible)
    {
        t.targetImage = juce::Image (juce::Image::ARGB, std::max (1, width), std::max (1, height), true);
        juce::Graphics ig (t.targetImage);

        if (secondaryVisible && ! t.secondaryDashes.isEmpty())
        {
            ig.setColour (secondary.withAlpha (dashedAlpha));
            ig.strokePath (t.secondaryDashes, juce::PathStrokeType (dashedStrokeWidth));
        }

        if (primaryVisible && ! t.primaryDashes.isEmpty())
        {
            ig.setColour (primary.withAlpha (dashedAlpha));
            ig.strokePath (t.primaryDashes, juce::PathStrokeType (dashedStrokeWidth));
        }

        t.imagePrimaryColour = primary;
        t.imageSecondaryColour = secondary;
        t.imagePrimaryVisible = primaryVisible;
        t.imageSecondaryVisible = secondaryVisible;
        t.targetImageDirty = false;
    }

    g.drawImageAt (t.targetImage, juce::roundToInt (plotBounds.getX()), juce::roundToInt (plotBounds.getY()));
}

void SpectrumAnalyzer::clearTargetCurve()
{
    targetCurve.reset();
    curveLayerDirty = true;
    repaint();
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
