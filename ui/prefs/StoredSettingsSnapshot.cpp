/*
 * Captures the settings file and the view's analysis values when it is built, then tracks what the
 * analyser shortcuts have stored. storeAnalysisChanges writes only the analysis keys that moved
 * since the last look and makes the new values the stored ones. putBack first restores the file
 * under the lock, rewriting the opening bytes or deleting a file that did not exist. It then
 * writes, in a second access, each analysis value that differs between stored and seenAtOpening. A
 * snapshot whose file was unreadable stays untouchable, and putBack then does nothing.
 */
#include "ui/prefs/StoredSettingsSnapshot.h"

#include "engine/SettingsStore.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"
#include "ui/spectrum/ISpectrumSettings.h"

// seenAtOpening is declared before stored, so stored is built from a value that is already set.
StoredSettingsSnapshot::StoredSettingsSnapshot (const IFftSettings& analysis)
    : seenAtOpening (read (analysis)),
      stored (seenAtOpening)
{
    // Under the settings lock, so that no writer of this process is half-way.
    const auto access = openSettings();

    // Without file access, fileAtOpening stays untouchable.
    if (! access.hasFile())
        return;

    // Reads at most maxFileBytes; a failed read other than "missing" also leaves the snapshot
    // untouchable.
    auto result = SafeFile::readRegularFile (Folders::getSettingsFile(), SettingsFile::maxFileBytes);

    if (result.ok())
    {
        fileAtOpening = FileAtOpening::present;
        bytes = std::move (result.bytes);
    }
    else if (result.status == SafeFile::ReadStatus::missing)
    {
        fileAtOpening = FileAtOpening::absent;
    }
}

StoredSettingsSnapshot::Analysis StoredSettingsSnapshot::read (const IFftSettings& analysis)
{
    return { analysis.getFftOrder(), analysis.getOverlapFactor(), analysis.getSmoothingMode(),
             analysis.getCurveDecay(), analysis.getSlopeDb() };
}

// Each field is compared exactly, floats included, so a key is written only when its value moved
// at all.
void StoredSettingsSnapshot::writeChanges (SettingsAccess& access, const Analysis& now, const Analysis& before)
{
    using namespace SettingsKeys;

    if (now.fftOrder != before.fftOrder)
        access.setInt (fftOrder, now.fftOrder);
    if (now.overlapFactor != before.overlapFactor)
        access.setInt (overlapFactor, now.overlapFactor);
    if (now.smoothingMode != before.smoothingMode)
        access.setInt (smoothingMode, now.smoothingMode);
    if (now.curveDecay != before.curveDecay)
        access.setDouble (curveDecay, now.curveDecay);
    if (now.slopeDb != before.slopeDb)
        access.setDouble (slopeDb, now.slopeDb);
}

void StoredSettingsSnapshot::storeAnalysisChanges (const IFftSettings& analysis)
{
    const auto now = read (analysis);
    auto access = openSettings();
    // Diffed against stored, not seenAtOpening. Example: order 11 is stepped to 12 and stored; a
    // later call that still sees 12 writes no key.
    writeChanges (access, now, stored);
    access.save();
    stored = now;
}

void StoredSettingsSnapshot::putBack() const
{
    if (fileAtOpening == FileAtOpening::untouchable)
        return;

    {
        // The access only holds the lock: it changes nothing, so closing it saves nothing.
        const auto access = openSettings();
        const auto file = Folders::getSettingsFile();

        if (fileAtOpening == FileAtOpening::present)
            SafeFile::writeAtomically (file, bytes);
        else
            file.deleteFile();
    }

    // Applied on top of the restored bytes, so the values that shortcuts stored while the panel
    // was open survive a Cancel.
    auto access = openSettings();
    writeChanges (access, stored, seenAtOpening);
    access.save();
}
