// OscilloscopeView: the signal path from the history rings to the window buffers (channel
// mapping, tonal/transient split, tempo sync, host loops, free running, the ghost copy and
// the spectral-colour hues). Message thread only, inside the base's timer tick.
#include "ui/views/OscilloscopeView.h"

#include <algorithm>
#include <cmath>

namespace
{
// Tonal/transient split: a fast and a slow envelope of |mid|; the share of the fast one
// above the slow one is the transient part.
constexpr float fastEnvelopeRate = 0.02f;
constexpr float slowEnvelopeRate = 0.0003f;
constexpr float silentEnvelope = 1e-6f;

constexpr int hueBlock = 512;              // window samples that share one hue
constexpr int minRestartThreshold = 64;    // a smaller step back is host jitter, not a jump
constexpr double restartThresholdSeconds = 0.01;

int wrapIndex (long long index, int length) noexcept
{
    const auto r = index % length;
    return (int) (r < 0 ? r + length : r);
}

/** A sample count from a length in samples computed in double: the truncated value when
    it is a finite number of at least 0, at most maxValue; 0 otherwise (NaN included), so
    no host value can overflow the conversion. */
int toSampleCount (double samples, int maxValue) noexcept
{
    if (! std::isfinite (samples) || samples <= 0.0)
        return 0;

    return samples >= (double) maxValue ? maxValue : (int) samples;
}
} // namespace

void OscilloscopeView::sampleRateChanged()
{
    rebuildBackground();
}

void OscilloscopeView::mapSample (float left, float right, float& primary, float& secondary,
                                  float& fast, float& slow) const noexcept
{
    switch (channelMode)
    {
        case 1:
            primary = left;
            secondary = right;
            return;

        case 2:
        {
            const float mid = (left + right) * 0.5f;
            const float level = std::abs (mid);
            fast += (level - fast) * fastEnvelopeRate;
            slow += (level - slow) * slowEnvelopeRate;
            const float transient = fast > silentEnvelope ? std::clamp ((fast - slow) / fast, 0.0f, 1.0f) : 0.0f;
            primary = transient * mid;
            secondary = (1.0f - transient) * mid;
            return;
        }

        case 3:
            primary = secondary = (left + right) * 0.5f;
            return;

        default:
            primary = (left + right) * 0.5f;
            secondary = (left - right) * 0.5f;
            return;
    }
}

void OscilloscopeView::writeFromHistory (int windowStart, int count, int historyStart)
{
    const auto& left = fifo.getHistoryLeft();
    const auto& right = fifo.getHistoryRight();
    const int historySize = fifo.getHistoryLength();

    if (count <= 0 || windowLength <= 0 || historySize <= 0)
        return;

    int w = wrapIndex (windowStart, windowLength);
    int h = wrapIndex (historyStart, historySize);

    for (int i = 0; i < count; ++i)
    {
        mapSample (left[(size_t) h], right[(size_t) h], primaryWindow[(size_t) w], secondaryWindow[(size_t) w],
                   fastEnvelope, slowEnvelope);

        if (++w == windowLength)
            w = 0;

        if (++h == historySize)
            h = 0;
    }
}

void OscilloscopeView::copyGhostSamples (int windowStart, int count, int ghostStart)
{
    const int ghostSize = ghostFifo.getHistoryLength();

    if (count <= 0 || windowLength <= 0 || ghostSize <= 0)
        return;

    const auto& left = ghostFifo.getHistoryLeft();
    const auto& right = ghostFifo.getHistoryRight();
    int w = wrapIndex (windowStart, windowLength);
    int g = wrapIndex (ghostStart, ghostSize);

    for (int i = 0; i < count; ++i)
    {
        mapSample (left[(size_t) g], right[(size_t) g], ghostPrimaryWindow[(size_t) w],
                   ghostSecondaryWindow[(size_t) w], ghostFastEnvelope, ghostSlowEnvelope);

        if (++w == windowLength)
            w = 0;

        if (++g == ghostSize)
            g = 0;
    }
}

bool OscilloscopeView::fillHues (int start, int count, float primaryHue, float secondaryHue)
{
    const int firstRun = std::min (count, windowLength - start);
    bool changed = false;

    for (auto [buffer, hue] : { std::pair { &primaryHues, primaryHue }, std::pair { &secondaryHues, secondaryHue } })
    {
        const auto differs = [hue = hue] (float h) { return h != hue; };
        const auto runStart = buffer->begin() + start, wrapEnd = buffer->begin() + (count - firstRun);
        changed = changed || std::any_of (runStart, runStart + firstRun, differs)
                  || std::any_of (buffer->begin(), wrapEnd, differs);
        std::fill (runStart, runStart + firstRun, hue);
        std::fill (buffer->begin(), wrapEnd, hue);
    }

    return changed;
}

void OscilloscopeView::timerCallback()
{
    if (pendingSampleRate.load() <= 0.0)
    {
        const auto sweepBefore = sweepMarkerArea();
        const bool fullRedrawBefore = fullRedrawPending; // already asked for a whole repaint
        tickTookSamples = true;
        advance (fifo.drainToHistory());

        const auto sweepAfter = sweepMarkerArea();
        if (sweepAfter != sweepBefore)
        {
            tickChanges.add (sweepBefore);
            tickChanges.add (sweepAfter);
        }

        if (fullRedrawPending && ! fullRedrawBefore) // a new window length
            tickChanges.add (getLocalBounds());

        for (const auto& area : tickChanges)
            repaint (area);

        tickChanges.clear();
    }

    AudioVisualizerBase::timerCallback();
    tickTookSamples = false;
}

void OscilloscopeView::processNewAudio (int numNewSamples)
{
    // After this view's own tick took the samples, the base's drain finds none, and the empty
    // call must not empty the ghost FIFO a second time; samples that arrived in between are
    // taken as usual (the base then repaints the whole view).
    if (! (tickTookSamples && numNewSamples <= 0))
        advance (numNewSamples);
}

void OscilloscopeView::advance (int numNewSamples)
{
    // Frozen and hidden views skip the work; the main history keeps filling, the ghost
    // FIFO is emptied so it never overflows.
    if (frozen || ! isVisible() || numNewSamples <= 0)
    {
        ghostFifo.discardAll();
        return;
    }

    ghostFifo.drainToHistory();

    const double fs = sampleRate;

    if (! (fs > 0.0))
        return;

    const double windowSamples = (double) windowMs * fs / 1000.0;
    const int historySize = fifo.getHistoryLength();

    if (samplesSinceReset < historySize)
        samplesSinceReset = (int) std::min ((long long) historySize, (long long) samplesSinceReset + numNewSamples);

    // A window longer than the history is cut to it; windowMs and the time axis keep the full length.
    const int newLength = toSampleCount (windowSamples, historySize);

    if (newLength < 1)
        return;

    if (newLength != windowLength)
    {
        windowLength = newLength;

        for (auto* buffer : { &primaryWindow, &secondaryWindow, &ghostPrimaryWindow, &ghostSecondaryWindow,
                              &primaryHues, &secondaryHues })
            buffer->resize ((size_t) windowLength, 0.0f);

        resetWindowCounters();
        fullRedrawPending = true;
    }

    if (transportPlaying.load (std::memory_order_relaxed))
    {
        hasPlayed = true;
        processTempoSynced (numNewSamples, historySize);
        return;
    }

    // Stopped after having played: the picture, the sweep marker and the hues hold.
    if (hasPlayed)
        return;

    processFreeRunning (numNewSamples);
}

void OscilloscopeView::processTempoSynced (int /*newSamples*/, int historySize)
{
    const double fs = sampleRate;
    const int len = windowLength;
    const double beats = beatsOfDivision (timeDivision);
    const double samplesPerBeat = 60.0 * fs / hostBpm;

    // The write position follows the song position within the division. A position that
    // is not a number counts as the division's start.
    const double ppq = transportPpq.load (std::memory_order_relaxed);
    double phase = std::isfinite (ppq) ? std::fmod (ppq, beats) : 0.0;

    if (phase < 0.0)
        phase += beats;

    const int target = std::min (toSampleCount (phase * samplesPerBeat, len), samplesSinceReset);

    const double loop = transportLoopBeats.load (std::memory_order_relaxed) * samplesPerBeat;
    loopSamples = (std::isfinite (loop) && loop >= 1.0 && loop < (double) len) ? (int) loop : 0;

    const int old = writePosition;
    writePosition = target;
    int start = 0, end = 0;
    bool restarted = false;

    if (target > old)
    {
        start = old;
        end = target;
    }
    else if (old - target > std::max (minRestartThreshold, (int) (fs * restartThresholdSeconds)))
    {
        // The host jumped back (a loop end, a relocation): a new sweep from 0. The tonal/transient
        // picture starts clean; in the other modes the new sweep overwrites the old one.
        if (channelMode == 2)
        {
            clearWaveform();

            writtenExtent = 0;
        }

        end = target;
        restarted = true;
    }
    else
    {
        writePosition = old; // jitter or no movement: nothing to write
    }

    // Window sample i is history sample (P - target + i): window sample target - 1 is the newest.
    const int historyWrite = fifo.getHistoryWritePosition();

    if (end > start)
    {
        writeFromHistory (start, end - start, wrapIndex ((long long) historyWrite - target + start, historySize));

        const int ghostSize = ghostFifo.getHistoryLength();

        if (ghostVisible && sidechainAvailable && ghostSize > 0)
        {
            const int ghostWrite = ghostFifo.getHistoryWritePosition();
            copyGhostSamples (start, end - start, wrapIndex (start + wrapIndex ((long long) ghostWrite - end, ghostSize), ghostSize));
        }
    }

    // Hues before drawing, so the columns of this tick are drawn in their own colours. Hues
    // recomputed after the position moved back change columns outside the written range.
    int hueChangedFrom = target, hueChangedTo = 0;

    if (spectralColouring && target > 0)
    {
        if (target < hueProgress)
            hueProgress = 0;

        while (hueProgress < target)
        {
            // The analysis is centred on the block, but never reaches past the newest sample:
            // the silence beyond it would smear every tone at the sweep head toward high hues.
            const int blockEnd = std::min (hueProgress + hueBlock, target);
            const int centre = std::min ((hueProgress + blockEnd) / 2, target - CentroidAnalyzer::size / 2);

            if (fillHues (hueProgress, blockEnd - hueProgress,
                          centroidAnalyzer.hueAt (primaryWindow.data(), target, centre, fs),
                          centroidAnalyzer.hueAt (secondaryWindow.data(), target, centre, fs)))
            {
                hueChangedFrom = std::min (hueChangedFrom, hueProgress);
                hueChangedTo = blockEnd;
            }

            hueProgress = blockEnd;
        }
    }

    // The extent first: the columns are drawn as a redraw of the whole picture would draw them.
    writtenExtent = std::max (writtenExtent, writePosition);

    // A loop shorter than the window: everything right of its length is wiped every tick, so
    // the sweep covers [0, loopSamples) only (the host jumps back at the loop end, a restart).
    const bool loopCut = loopSamples > 0 && loopSamples < len;

    if (loopCut)
        writtenExtent = std::min (writtenExtent, loopSamples);

    if (hueChangedFrom < hueChangedTo)
    {
        const bool wrote = end > start;
        start = wrote ? std::min (start, hueChangedFrom) : hueChangedFrom;
        end = wrote ? std::max (end, hueChangedTo) : hueChangedTo;
    }

    if (end > start)
        renderWaveformColumns (start, end);

    // The column the old sweep stopped in showed that sweep up to where it stopped; now it is
    // an ordinary column of the picture.
    if (restarted && old < len)
        renderWaveformColumns (old, old + 1);

    if (loopCut)
        clearWaveformFrom (loopSamples);
}

void OscilloscopeView::processFreeRunning (int newSamples)
{
    const int len = windowLength;
    const int count = std::min (len, newSamples);
    const int old = writePosition < len ? writePosition : 0;
    const int historySize = fifo.getHistoryLength();

    // The count newest samples, oldest first, from the old write position on, wrapping.
    writeFromHistory (old, count, wrapIndex ((long long) fifo.getHistoryWritePosition() - count, historySize));
    writePosition = (int) (((long long) old + count) % len);

    const int ghostSize = ghostFifo.getHistoryLength();

    if (ghostVisible && sidechainAvailable && ghostSize > 0)
        copyGhostSamples (old, count, wrapIndex ((long long) ghostFifo.getHistoryWritePosition() - count, ghostSize));

    // Hues before drawing, so the columns of this tick are drawn in their own colours.
    if (spectralColouring)
    {
        const double fs = sampleRate;
        int start = old;

        for (int done = 0; done < count;)
        {
            // Centred on the block, ending no later than the newest sample; the window is a ring
            // here, written continuously, so the stretch may wrap round its end.
            const int c = std::min (hueBlock, count - done);
            const long long end = (long long) old + std::min (done + c / 2 + CentroidAnalyzer::size / 2, count);
            fillHues (start, c, centroidAnalyzer.hueBefore (primaryWindow.data(), len, end, fs),
                      centroidAnalyzer.hueBefore (secondaryWindow.data(), len, end, fs));
            start = (start + c) % len;
            done += c;
        }
    }

    // The extent first: the columns are drawn as a redraw of the whole picture would draw them.
    writtenExtent = writePosition > old ? std::max (writtenExtent, writePosition) : len;

    if (writePosition > old)
    {
        renderWaveformColumns (old, writePosition);
    }
    else if (writePosition < old)
    {
        renderWaveformColumns (old, len);
        renderWaveformColumns (0, writePosition);
    }
    else
    {
        renderWaveformColumns (0, len); // the whole window was rewritten
    }
}
