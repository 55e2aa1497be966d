// The snapshot action: refused while an overlay is shown, otherwise the content root as a
// captioned PNG, and the outcome on the hint bar.
#include "ui/editor/OvelinAudioProcessorEditor.h"

#include "ui/editor/Snapshot.h"

namespace
{
// The hint names the default key even after a remap, and also after a click on the pill.
const char* const snapshotCaption = "KEY E";
constexpr int snapshotHintPriority = 30; // above the hover hints (20)
constexpr int successHintLifeMs = 2500;

bool isShown (const juce::Component* c) { return c != nullptr && c->isVisible(); }
} // namespace

void OvelinAudioProcessorEditor::takeSnapshot()
{
    // A panel that is closing (hidden, not yet deleted) does not block.
    if (isShown (preferencePanel.get()) || isShown (calibrationPanel.get()) || isShown (aboutPanel.get())
        || gameOverlay != nullptr)
    {
        snapshotHint = hintManager.push (snapshotCaption, "Close the panel first", snapshotHintPriority);
        return;
    }

    const auto info = makeSnapshotInfo (viewMode, footerBar.channelPill.getSelectedIndex(), spectrumView, spectrumView);

    // The previous result leaves the hint bar before the picture is taken.
    snapshotHint.release();
    const auto path = saveSnapshotPng (contentRoot, info);

    if (path.isEmpty())
    {
        snapshotHint = hintManager.push (snapshotCaption, "Snapshot failed to save", snapshotHintPriority);
        return;
    }

    const auto folder = getSnapshotFolderDisplayName();
    snapshotHint = hintManager.push (snapshotCaption, folder.isNotEmpty() ? "Saved to " + folder : juce::String ("Snapshot saved"),
                                     snapshotHintPriority);
    juce::Timer::callAfterDelay (successHintLifeMs, [editor = juce::Component::SafePointer<OvelinAudioProcessorEditor> (this)]
                                 {
                                     if (editor != nullptr)
                                         editor->clearSnapshotHint();
                                 });
}

void OvelinAudioProcessorEditor::clearSnapshotHint()
{
    snapshotHint.release();
}
