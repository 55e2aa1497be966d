#include "engine/LoudnessMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double silencePower = 1.0e-12;          // powers and peaks at or below this have no level
constexpr double loudnessOffset = -0.691;         // BS.1770: L = -0.691 + 10 log10(sum of weighted powers)
constexpr double absoluteGateLufs = -70.0;
constexpr double integratedRelativeGateLu = -10.0;
constexpr double rangeRelativeGateLu = -20.0;
constexpr double rangeLowPercentile = 0.10;       // Tech 3342: the range spans the 10th to 95th percentile
constexpr double rangeHighPercentile = 0.95;

double powerFromLufs (double lufs) noexcept { return std::pow (10.0, (lufs - loudnessOffset) / 10.0); }

float lufsFromPower (double power) noexcept
{
    return power > silencePower ? static_cast<float> (10.0 * std::log10 (power) + loudnessOffset)
                                : LoudnessMeter::noValue;
}

float dbFromPeak (double peak) noexcept
{
    if (! (peak > silencePower))
        return LoudnessMeter::noValue;
    return std::max (static_cast<float> (20.0 * std::log10 (peak)), LoudnessMeter::noValue);
}

const double absoluteGatePower = powerFromLufs (absoluteGateLufs);

bool has (float value) noexcept { return value > LoudnessMeter::noValue; }

void storeRelaxed (std::atomic<float>& target, float value) noexcept
{
    target.store (value, std::memory_order_relaxed);
}

/** Raises a maximum since the last reset to the value when it is higher or there was none. */
void raiseMaximum (std::atomic<float>& maximum, float value) noexcept
{
    const auto current = maximum.load (std::memory_order_relaxed);
    if (! has (current) || value > current)
        maximum.store (value, std::memory_order_relaxed);
}

/** Mean of a block's sum over its length; 0 when that is not a finite, non-negative number. */
double blockMean (double sum, double length) noexcept
{
    const auto mean = sum / length;
    return std::isfinite (mean) && mean >= 0.0 ? mean : 0.0;
}

/** Mean of the stored powers at or above the gate; `passed` receives how many there were (0: mean 0). */
double gatedMean (const float* values, int count, double gate, int& passed) noexcept
{
    auto sum = 0.0;
    passed = 0;

    for (int i = 0; i < count; ++i)
    {
        if (values[i] >= gate)
        {
            sum += values[i];
            ++passed;
        }
    }

    return passed > 0 ? sum / passed : 0.0;
}

/** The two-stage gate: `relativeLu` below the loudness of the powers that pass the absolute gate,
    never below that gate. False when no power passes the absolute gate. */
bool relativeGate (const float* values, int count, double relativeLu, double& gate, double& absoluteLufs) noexcept
{
    int passed = 0;
    const auto absoluteMean = gatedMean (values, count, absoluteGatePower, passed);

    if (passed == 0)
        return false;

    absoluteLufs = 10.0 * std::log10 (absoluteMean) + loudnessOffset;
    gate = std::max (powerFromLufs (absoluteLufs + relativeLu), absoluteGatePower);
    return true;
}
} // namespace

LoudnessMeter::LoudnessMeter()
{
    for (auto& value : history)
        value.store (noValue, std::memory_order_relaxed);

    designKWeighting();
}

bool LoudnessMeter::PowerStore::push (float p) noexcept
{
    const auto capacity = static_cast<int> (values.size());
    values[(size_t) writeIndex] = p;
    writeIndex = (writeIndex + 1) % capacity;
    count = std::min (count + 1, capacity);

    if (++refreshCounter < refreshBlocks)
        return false;

    refreshCounter = 0;
    return true;
}

void LoudnessMeter::designKWeighting() noexcept
{
    // Analogue parameters of the BS.1770 pre-filter, transformed for any sample rate; at 48 kHz
    // they reproduce the standard's coefficient table.
    const auto pi = juce::MathConstants<double>::pi;

    {
        constexpr double f0 = 1681.974450955533;
        constexpr double gainDb = 3.999843853973347;
        constexpr double q = 0.7071752369554196;
        constexpr double bandExponent = 0.4996667741545416;

        const auto k = std::tan (pi * f0 / sampleRate);
        const auto vh = std::pow (10.0, gainDb / 20.0);
        const auto vb = std::pow (vh, bandExponent);
        const auto a0 = 1.0 + k / q + k * k;

        for (auto* shelf : { &shelfLeft, &shelfRight })
        {
            shelf->b0 = (vh + vb * k / q + k * k) / a0;
            shelf->b1 = 2.0 * (k * k - vh) / a0;
            shelf->b2 = (vh - vb * k / q + k * k) / a0;
            shelf->a1 = 2.0 * (k * k - 1.0) / a0;
            shelf->a2 = (1.0 - k / q + k * k) / a0;
            shelf->clearState();
        }
    }

    {
        constexpr double f0 = 38.13547087602444;
        constexpr double q = 0.5003270373238773;

        const auto k = std::tan (pi * f0 / sampleRate);
        const auto a0 = 1.0 + k / q + k * k;

        for (auto* highPass : { &highPassLeft, &highPassRight })
        {
            highPass->b0 = 1.0;
            highPass->b1 = -2.0;
            highPass->b2 = 1.0;
            highPass->a1 = 2.0 * (k * k - 1.0) / a0;
            highPass->a2 = (1.0 - k / q + k * k) / a0;
            highPass->clearState();
        }
    }
}

void LoudnessMeter::clearReadouts() noexcept
{
    for (auto* readout : { &momentaryLufs, &shortTermLufs, &integratedLufs, &recentPeakDb, &loudnessRange,
                           &maxMomentaryLufs, &maxShortTermLufs, &maxPeakDb })
        storeRelaxed (*readout, noValue);

    for (auto* readout : { &dynamics, &crestDb, &averageDynamics })
        storeRelaxed (*readout, 0.0f);
}

void LoudnessMeter::clearHistory() noexcept
{
    // The count goes first, so a concurrent copy never reaches past what is being cleared.
    historyWritten.store (0, std::memory_order_release);

    for (auto& value : history)
        value.store (noValue, std::memory_order_relaxed);
}

void LoudnessMeter::prepare (double newSampleRate) noexcept
{
    // A host that reports no usable rate gets the construction default rather than NaN filters.
    sampleRate = (newSampleRate > 0.0 && std::isfinite (newSampleRate)) ? newSampleRate : 48000.0;
    // Halves round up (11025 Hz gives 1103), whatever rounding mode the host left the FPU in;
    // juce::roundToInt rounds halves to even through that mode.
    blockLength = std::max (1, static_cast<int> (std::lround (sampleRate / 10.0)));
    designKWeighting();

    blockCounter = 0;
    blockWeightedSum = 0.0;
    blockSquareSum = 0.0;
    blockPeak = 0.0f;

    powerRing.clear();
    momentarySum = 0.0;
    peakRing.clear();
    meanSquareRing.clear();

    std::fill (gatingBlocks.values.begin(), gatingBlocks.values.end(), 0.0f);
    gatingBlocks.startOver();
    std::fill (rangeBlocks.values.begin(), rangeBlocks.values.end(), 0.0f);
    rangeBlocks.startOver();
    std::fill (rangeScratch.begin(), rangeScratch.end(), 0.0f);

    clearHistory();
    resetRequested.store (false, std::memory_order_release);
    clearReadouts();
}

void LoudnessMeter::reset() noexcept
{
    gatingBlocks.startOver();
    rangeBlocks.startOver();
    storeRelaxed (integratedLufs, noValue);
    storeRelaxed (loudnessRange, noValue);
    clearHistory();
    storeRelaxed (maxMomentaryLufs, noValue);
    storeRelaxed (maxShortTermLufs, noValue);
    storeRelaxed (maxPeakDb, noValue);
    storeRelaxed (averageDynamics, 0.0f);
}

float LoudnessMeter::getHeadroomDb() const noexcept
{
    const auto peak = getRecentPeakDb();
    return has (peak) ? -peak : 0.0f;
}

int LoudnessMeter::copyHistory (float* destination, int maxCount) const noexcept
{
    if (destination == nullptr || maxCount <= 0)
        return 0;

    // Read the count once: a reset on the audio thread may set it to 0 meanwhile, and the
    // indexes below must come from one value.
    const auto written = historyWritten.load (std::memory_order_acquire);
    const auto count = std::min ({ maxCount, written, historySize });
    const auto first = written - count;

    for (int i = 0; i < count; ++i)
        destination[i] = history[(size_t) ((first + i) % historySize)].load (std::memory_order_relaxed);

    return count;
}

void LoudnessMeter::process (const juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    const auto numSamples = buffer.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0)
        return;

    const auto* left = buffer.getReadPointer (0);
    const auto* right = numChannels > 1 ? buffer.getReadPointer (1) : left;

    // A non-finite sample poisons the recursive filters for good; start them afresh instead.
    for (auto* biquad : { &shelfLeft, &shelfRight, &highPassLeft, &highPassRight })
        if (! std::isfinite (biquad->z1) || ! std::isfinite (biquad->z2))
            biquad->clearState();

    if (! std::isfinite (blockWeightedSum))
        blockWeightedSum = 0.0;
    if (! std::isfinite (blockSquareSum))
        blockSquareSum = 0.0;

    for (int offset = 0; offset < numSamples;)
    {
        const auto count = std::min (numSamples - offset, blockLength - blockCounter);
        measure (left + offset, right + offset, count);
        offset += count;
        blockCounter += count;

        if (blockCounter >= blockLength)
        {
            finishBlock();
            blockCounter = 0;
            blockWeightedSum = 0.0;
            blockSquareSum = 0.0;
            blockPeak = 0.0f;
        }
    }
}

void LoudnessMeter::measure (const float* left, const float* right, int numSamples) noexcept
{
    // Work on local copies so that the compiler keeps the four filter states in registers and
    // can interleave the two independent channel chains.
    auto sl = shelfLeft, sr = shelfRight, hl = highPassLeft, hr = highPassRight;
    auto weightedSum = blockWeightedSum;
    auto squareSum = blockSquareSum;
    auto peak = blockPeak;

    const auto run = [] (Biquad& f, double x) noexcept
    {
        const auto y = f.b0 * x + f.z1;
        f.z1 = f.b1 * x - f.a1 * y + f.z2;
        f.z2 = f.b2 * x - f.a2 * y;
        return static_cast<float> (y);
    };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto xl = left[i];
        const auto xr = right[i];

        const auto kl = static_cast<double> (run (hl, run (sl, xl)));
        const auto kr = static_cast<double> (run (hr, run (sr, xr)));
        weightedSum += kl * kl + kr * kr;

        peak = std::max (peak, std::max (std::abs (xl), std::abs (xr)));

        const auto dl = static_cast<double> (xl), dr = static_cast<double> (xr);
        squareSum += (dl * dl + dr * dr) * 0.5;
    }

    shelfLeft = sl;
    shelfRight = sr;
    highPassLeft = hl;
    highPassRight = hr;
    blockWeightedSum = weightedSum;
    blockSquareSum = squareSum;
    blockPeak = peak;
}

void LoudnessMeter::finishBlock() noexcept
{
    const auto length = static_cast<double> (blockLength);

    // --- momentary and short-term windows ---------------------------------------------------
    // The sums take the stored (single-precision) value, so that removing an entry later takes
    // away exactly what was added and the running sums do not drift over hours.
    const auto power = static_cast<float> (blockMean (blockWeightedSum, length));

    if (powerRing.count >= momentaryBlocks)
        momentarySum -= powerRing.fromNewest (momentaryBlocks);
    powerRing.push (power);
    momentarySum += power;

    const auto momentaryPower = momentarySum / std::min (powerRing.count, momentaryBlocks);
    const auto shortTermPower = powerRing.sum / powerRing.count;

    const auto momentary = lufsFromPower (momentaryPower);
    const auto shortTerm = lufsFromPower (shortTermPower);
    storeRelaxed (momentaryLufs, momentary);
    storeRelaxed (shortTermLufs, shortTerm);

    if (has (momentary))
        raiseMaximum (maxMomentaryLufs, momentary);

    if (has (shortTerm))
    {
        raiseMaximum (maxShortTermLufs, shortTerm);

        const auto written = historyWritten.load (std::memory_order_relaxed);
        history[(size_t) (written % historySize)].store (shortTerm, std::memory_order_relaxed);
        historyWritten.store (written + 1, std::memory_order_release);
    }

    // --- peaks ------------------------------------------------------------------------------
    peakRing.push (blockPeak);
    const auto largestPeak = *std::max_element (peakRing.values.begin(), peakRing.values.begin() + peakRing.count);
    const auto recentPeak = dbFromPeak (largestPeak);
    storeRelaxed (recentPeakDb, recentPeak);

    if (blockPeak > silencePower)
        raiseMaximum (maxPeakDb, dbFromPeak (blockPeak));

    storeRelaxed (dynamics, has (recentPeak) && has (shortTerm) ? recentPeak - shortTerm : 0.0f);

    // --- RMS and crest ------------------------------------------------------------------------
    meanSquareRing.push (static_cast<float> (blockMean (blockSquareSum, length)));

    const auto recentMeanSquare = meanSquareRing.sum / meanSquareRing.count;
    const auto rmsDb = recentMeanSquare > silencePower ? static_cast<float> (10.0 * std::log10 (recentMeanSquare))
                                                       : noValue;
    storeRelaxed (crestDb, has (recentPeak) && has (rmsDb) ? recentPeak - rmsDb : 0.0f);

    // --- gated figures, refreshed once per second ---------------------------------------------
    if (powerRing.count >= momentaryBlocks && gatingBlocks.push (static_cast<float> (momentaryPower)))
    {
        updateIntegrated();
        const auto integrated = getIntegratedLufs();
        const auto maxPeak = getMaxPeakDb();
        storeRelaxed (averageDynamics, has (maxPeak) && has (integrated) ? maxPeak - integrated : 0.0f);
    }

    if (powerRing.count == windowBlocks && rangeBlocks.push (static_cast<float> (shortTermPower)))
        updateLoudnessRange();
}

void LoudnessMeter::updateIntegrated() noexcept
{
    const auto* values = gatingBlocks.values.data();
    const auto count = gatingBlocks.count;

    double gate = 0.0, absoluteLufs = 0.0;

    if (! relativeGate (values, count, integratedRelativeGateLu, gate, absoluteLufs))
    {
        storeRelaxed (integratedLufs, noValue);
        return;
    }

    int passed = 0;
    const auto relativeMean = gatedMean (values, count, gate, passed);

    const auto integrated = passed > 0 ? 10.0 * std::log10 (relativeMean) + loudnessOffset : absoluteLufs;
    storeRelaxed (integratedLufs, static_cast<float> (integrated));
}

void LoudnessMeter::updateLoudnessRange() noexcept
{
    const auto* values = rangeBlocks.values.data();
    const auto count = rangeBlocks.count;

    if (count < windowBlocks)
    {
        storeRelaxed (loudnessRange, noValue);
        return;
    }

    double gate = 0.0, absoluteLufs = 0.0;

    if (! relativeGate (values, count, rangeRelativeGateLu, gate, absoluteLufs))
    {
        storeRelaxed (loudnessRange, noValue);
        return;
    }

    int k = 0;
    for (int i = 0; i < count; ++i)
        if (values[i] >= gate)
            rangeScratch[(size_t) k++] = values[i];

    if (k < 2)
    {
        storeRelaxed (loudnessRange, 0.0f);
        return;
    }

    const auto lowIndex = std::clamp (static_cast<int> (std::floor ((k - 1) * rangeLowPercentile)), 0, k - 1);
    const auto highIndex = std::clamp (static_cast<int> (std::floor ((k - 1) * rangeHighPercentile)), 0, k - 1);

    // Two partial selections instead of a sort: the second works on the array as the first left it.
    const auto begin = rangeScratch.begin();
    std::nth_element (begin, begin + lowIndex, begin + k);
    const auto low = static_cast<double> (rangeScratch[(size_t) lowIndex]);
    std::nth_element (begin, begin + highIndex, begin + k);
    const auto high = static_cast<double> (rangeScratch[(size_t) highIndex]);

    if (low <= 0.0 || ! (low < high))
    {
        storeRelaxed (loudnessRange, 0.0f);
        return;
    }

    storeRelaxed (loudnessRange, static_cast<float> (std::max (10.0 * std::log10 (high / low), 0.0)));
}
