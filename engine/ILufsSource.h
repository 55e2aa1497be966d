#pragma once

/**
    The loudness readouts that the user interface polls. Loudness values are in LUFS, differences in
    LU or dB, levels in dBFS; -100 means that there is no value yet.

    Every operation may be called from the message thread while the audio thread measures; a reader
    may see values of two neighbouring 100 ms blocks.
*/
class ILufsSource
{
public:
    virtual ~ILufsSource() = default;

    /** Momentary loudness (last 400 ms), or -100. */
    virtual float getMomentaryLufs() const = 0;
    /** Short-term loudness (last 3 s), or -100. */
    virtual float getShortTermLufs() const = 0;
    /** Gated integrated loudness since the last reset (at most the last hour), or -100. */
    virtual float getIntegratedLufs() const = 0;
    /** Highest sample peak of the last 3 s in dBFS, or -100. */
    virtual float getRecentPeakDb() const = 0;
    /** Recent peak minus short-term loudness; 0 when either is missing. */
    virtual float getDynamics() const = 0;
    /** Recent peak minus the RMS level of the last 3 s; 0 when either is missing. */
    virtual float getCrestDb() const = 0;
    /** Minus the recent peak; 0 while there is no peak. */
    virtual float getHeadroomDb() const = 0;
    /** Loudness range in LU; -100 while there are too few values, 0 when the gated values give no range. */
    virtual float getLoudnessRange() const = 0;
    /** Highest momentary loudness since the last reset, or -100. */
    virtual float getMaxMomentaryLufs() const = 0;
    /** Highest short-term loudness since the last reset, or -100. */
    virtual float getMaxShortTermLufs() const = 0;
    /** Highest block sample peak since the last reset in dBFS, or -100. */
    virtual float getMaxPeakDb() const = 0;
    /** Maximum peak minus integrated loudness; 0 when either is missing. */
    virtual float getAverageDynamics() const = 0;
    /** Copies up to maxCount of the newest short-term values, oldest first; returns how many (0 for a null destination). */
    virtual int copyLufsHistory (float* destination, int maxCount) const = 0;
    /** Asks the audio thread to clear the long-term values at the start of its next processed block. */
    virtual void requestLufsReset() = 0;
};
