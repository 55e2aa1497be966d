#pragma once

#include <vector>

/** The averaging range of one bin: bins lo..hi (inclusive) are averaged into it. */
struct BinRange
{
    int lo = 0;
    int hi = 0;
};

/** Smoothing of a level spectrum over frequency. Message thread of the owning view only. */
class ISmoothingStrategy
{
public:
    virtual ~ISmoothingStrategy() = default;

    /** Fills ranges (resized to numBins) for the given geometry; returns the last upper bound computed. */
    virtual int computeBinRanges (int numBins, double sampleRate, int fftSize, std::vector<BinRange>& ranges) = 0;

    /** Replaces values by their smoothed version, using the ranges of computeBinRanges.
        prefixSums (numBins + 1 entries) and scratch (numBins entries) are work space;
        values and scratch may exchange their storage. Allocates nothing when the work
        space has the right sizes. */
    virtual void apply (std::vector<float>& values, const std::vector<BinRange>& ranges,
                        std::vector<float>& prefixSums, std::vector<float>& scratch) = 0;
};

/** No smoothing: both operations leave their arguments alone. */
class NoSmoothingStrategy final : public ISmoothingStrategy
{
public:
    int computeBinRanges (int, double, int, std::vector<BinRange>&) override { return 0; }
    void apply (std::vector<float>&, const std::vector<BinRange>&, std::vector<float>&, std::vector<float>&) override {}
};

/** Fractional-octave smoothing: every bin becomes the mean of the bins whose frequencies
    lie within a factor `ratio` below and above its own (bin 0 is left alone and never
    averaged in). One pass for the prefix sums and one for the means, whatever the width. */
class OctaveSmoothingStrategy final : public ISmoothingStrategy
{
public:
    /** ratio: half-width of the band as a frequency ratio, e.g. 2^(1/6) for one-third octave.
        Ratios that are not finite or below 1 are taken as 1 (no averaging). */
    explicit OctaveSmoothingStrategy (float ratio);

    int computeBinRanges (int numBins, double sampleRate, int fftSize, std::vector<BinRange>& ranges) override;
    void apply (std::vector<float>& values, const std::vector<BinRange>& ranges,
                std::vector<float>& prefixSums, std::vector<float>& scratch) override;

    float getRatio() const noexcept { return ratio; }

private:
    float ratio;
};
