#pragma once

/** The mid and side peak levels of the last processed block.
    Written by the audio thread, readable from any thread. */
class IPeakLevelSource
{
public:
    virtual ~IPeakLevelSource() = default;

    /** Peak of |L + R| / 2 over the last processed block, in dB, floored at -100. */
    virtual float getMidPeakDb() const = 0;

    /** Peak of |L - R| / 2 over the last processed block, in dB, floored at -100. */
    virtual float getSidePeakDb() const = 0;
};
