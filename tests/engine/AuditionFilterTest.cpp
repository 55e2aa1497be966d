/*
 * Drives sine waves through AuditionFilter in blocks and compares the measured gain in dB with
 * closed-form responses of two cascaded second-order band-pass or notch stages under the bilinear
 * frequency warp. Each test prepares a filter, calls setRequest, processes audio, and only then
 * reads getDesignedFrequency, getDesignedQ or isDesignedAsNotch. The helpers build the prepare
 * spec, split a buffer into 512-sample blocks, and measure settled RMS gain. Beyond the response
 * itself, the tests cover clamping, the redesign tolerance, switching off and on, channels that
 * were not prepared, and the processor's two slots in series.
 */
#include "engine/AuditionFilter.h"
#include "engine/OvelinAudioProcessor.h"
#include "support/ProcessorDriving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;

/** The bilinear transform maps a digital frequency f onto the analogue axis as tan(pi f / fs); the
    designs place fc exactly, so the analogue prototype's ratio f/fc becomes this warped ratio. */
double warpedRatio (double f, double fc, double sampleRate)
{
    // Example: f = 250, fc = 1000, fs = 48000 gives tan(0.016362) / tan(0.065450) ≈ 0.01636 /
    // 0.06554 ≈ 0.2497, slightly below the unwarped 0.25.
    return std::tan (pi * f / sampleRate) / std::tan (pi * fc / sampleRate);
}

/** Two second-order band-pass stages in series: -20 log10(1 + Q^2 (r - 1/r)^2). */
double expectedBandPassDb (double f, double fc, double q, double sampleRate)
{
    const auto r = warpedRatio (f, fc, sampleRate);
    // At r = 1 the result is 0 dB. For Q = 2 and r = 0.5: (0.5 - 2)^2 = 2.25, times 4 is 9, so -20
    // log10(10) = -20 dB.
    return -20.0 * std::log10 (1.0 + q * q * (r - 1.0 / r) * (r - 1.0 / r));
}

/** Two second-order notch stages in series: -20 log10(1 + 1 / (Q^2 (r - 1/r)^2)). */
double expectedNotchDb (double f, double fc, double q, double sampleRate)
{
    const auto r = warpedRatio (f, fc, sampleRate);
    // At r = 1 the division gives infinity and the result is minus infinity dB, so notch cases
    // never probe exactly at fc. For Q = 2 and r = 0.5: 1 + 1/9 gives about -0.92 dB.
    return -20.0 * std::log10 (1.0 + 1.0 / (q * q * (r - 1.0 / r) * (r - 1.0 / r)));
}

// The maximum block size of 512 matches processInBlocks' default, so no block passed to process
// exceeds the prepared size.
juce::dsp::ProcessSpec specFor (double sampleRate, juce::uint32 channels = 2)
{
    return { sampleRate, 512, channels };
}

void processInBlocks (AuditionFilter& filter, juce::AudioBuffer<float>& buffer, int blockSize = 512)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter. For example, 72000 samples make 140 full blocks plus one
        // block of 320.
        const auto length = std::min (blockSize, buffer.getNumSamples() - start);
        // The block wraps the buffer's own channel pointers, so the replacing context overwrites
        // the buffer in place.
        juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) buffer.getNumChannels(),
                                            (size_t) start, (size_t) length);
        filter.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

/** Gain in dB of a sine at f through the filter, measured on both channels after it settled:
    RMS of the output over the last half second against the input's RMS. */
double measureGainDb (AuditionFilter& filter, double f, double sampleRate)
{
    // At 48 kHz this is 72000 samples, with a 24000-sample window starting at 48000. The first
    // second lets the filter's transient die away before anything is measured.
    const auto total = static_cast<int> (sampleRate * 1.5);
    const auto window = static_cast<int> (sampleRate * 0.5);

    juce::AudioBuffer<float> buffer (2, total);
    for (int i = 0; i < total; ++i)
    {
        const auto x = static_cast<float> (std::sin (2.0 * pi * f * i / sampleRate));
        buffer.setSample (0, i, x);
        buffer.setSample (1, i, x);
    }

    // The input RMS is taken before processing because the buffer is overwritten in place.
    const auto inputRms = buffer.getRMSLevel (0, total - window, window);
    processInBlocks (filter, buffer);

    const auto leftRms = buffer.getRMSLevel (0, total - window, window);
    const auto rightRms = buffer.getRMSLevel (1, total - window, window);
    EXPECT_FLOAT_EQ (leftRms, rightRms) << "both channels run the same filter";

    // For example, an output RMS of one tenth of the input gives -20 dB.
    return 20.0 * std::log10 (leftRms / inputRms);
}

// notch selects which closed-form response is expected, fc and q are the requested design, and f
// is the probe sine's frequency.
struct ResponseCase
{
    bool notch;
    double fc, q, f;
};
} // namespace

TEST (AuditionFilter, MeasuredGainFollowsTheTwoStageResponse)
{
    constexpr double sampleRate = 48000.0;
    // The band-pass probes 707 and 1414 sit near fc/√2 and fc·√2. The 15000 Hz design lies close
    // to Nyquist, where the tan warp differs most from a plain ratio.
    const ResponseCase cases[] = {
        { false, 1000.0, 2.0, 1000.0 }, { false, 1000.0, 2.0, 250.0 }, { false, 1000.0, 2.0, 707.0 },
        { false, 1000.0, 2.0, 1414.0 }, { false, 1000.0, 2.0, 4000.0 }, { false, 100.0, 0.7, 30.0 },
        { false, 8000.0, 5.0, 9000.0 }, { false, 15000.0, 1.0, 5000.0 },
        { true, 1000.0, 2.0, 250.0 },   { true, 1000.0, 2.0, 800.0 },   { true, 1000.0, 2.0, 1250.0 },
        { true, 1000.0, 2.0, 4000.0 },  { true, 3000.0, 0.5, 2000.0 },  { true, 500.0, 8.0, 480.0 },
    };

    for (const auto& c : cases)
    {
        // Each case builds a fresh filter, so no state carries over from the previous case.
        AuditionFilter filter;
        filter.prepare (specFor (sampleRate));
        filter.setRequest (true, (float) c.fc, (float) c.q, c.notch);

        const auto expected = c.notch ? expectedNotchDb (c.f, c.fc, c.q, sampleRate)
                                      : expectedBandPassDb (c.f, c.fc, c.q, sampleRate);

        // 0.05 dB: the RMS of a sine over a window that is not a whole number of periods.
        EXPECT_NEAR (measureGainDb (filter, c.f, sampleRate), expected, 0.05)
            << (c.notch ? "notch" : "band-pass") << " fc " << c.fc << " Q " << c.q << " at " << c.f << " Hz";
    }
}

TEST (AuditionFilter, ClampsFrequencyAndQ)
{
    struct ClampCase
    {
        double sampleRate;
        float frequency, q;
        float designedFrequency, designedQ;
        double probe;                   // a frequency where the clamped design's gain is checked
    };

    // Expected clamps: 5 Hz is raised to 10 Hz, 30000 Hz at 44.1 kHz is lowered to 21609 Hz (about
    // 0.98 of the 22050 Hz Nyquist), Q 0.01 is raised to 0.1 and Q 100 is lowered to 30.
    const ClampCase cases[] = {
        { 48000.0, 5.0f, 1.0f, 10.0f, 1.0f, 10.0 },
        { 44100.0, 30000.0f, 1.0f, 21609.0f, 1.0f, 21609.0 },
        { 48000.0, 1000.0f, 0.01f, 1000.0f, 0.1f, 100.0 },
        { 48000.0, 1000.0f, 100.0f, 1000.0f, 30.0f, 1010.0 },
    };

    for (const auto& c : cases)
    {
        AuditionFilter filter;
        filter.prepare (specFor (c.sampleRate));
        filter.setRequest (true, c.frequency, c.q, false);

        // The designed values are read only after audio has been processed, the same order every
        // test here follows.
        const auto gain = measureGainDb (filter, c.probe, c.sampleRate);
        EXPECT_FLOAT_EQ (filter.getDesignedFrequency(), c.designedFrequency);
        EXPECT_FLOAT_EQ (filter.getDesignedQ(), c.designedQ);
        EXPECT_NEAR (gain, expectedBandPassDb (c.probe, c.designedFrequency, c.designedQ, c.sampleRate), 0.05)
            << "request " << c.frequency << " Hz, Q " << c.q;
    }
}

// A request 0.005 Hz away keeps the design and one 0.02 Hz away replaces it, so the tolerance lies
// between those two steps.
TEST (AuditionFilter, RedesignsOnlyBeyondTheTolerance)
{
    AuditionFilter filter;
    filter.prepare (specFor (48000.0));
    // One silent 64-sample block is enough to pass each request through a process call.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    filter.setRequest (true, 1000.0f, 2.0f, false);
    processInBlocks (filter, buffer);
    EXPECT_FLOAT_EQ (filter.getDesignedFrequency(), 1000.0f);

    filter.setRequest (true, 1000.005f, 2.0f, false);
    processInBlocks (filter, buffer);
    EXPECT_FLOAT_EQ (filter.getDesignedFrequency(), 1000.0f) << "a move of 0.005 Hz keeps the design";

    filter.setRequest (true, 1000.02f, 2.0f, false);
    processInBlocks (filter, buffer);
    EXPECT_FLOAT_EQ (filter.getDesignedFrequency(), 1000.02f);

    filter.setRequest (true, 1000.02f, 2.0f, true);
    processInBlocks (filter, buffer);
    EXPECT_TRUE (filter.isDesignedAsNotch()) << "a change of type always designs";
}

TEST (AuditionFilter, OffPassesTheBlockAndOnAgainStartsFromSilence)
{
    constexpr double sampleRate = 48000.0;
    juce::AudioBuffer<float> input (2, 2048);
    for (int i = 0; i < input.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            input.setSample (ch, i, static_cast<float> (std::sin (0.05 * i + ch)));

    AuditionFilter filter;
    filter.prepare (specFor (sampleRate));
    filter.setRequest (true, 800.0f, 4.0f, false);
    auto first = input;
    // The first pass runs an 800 Hz, Q 4 design over a signal, leaving non-zero state behind it.
    processInBlocks (filter, first);   // leaves a ringing state behind

    // The off request carries a different frequency and Q, and the output must still equal the
    // input exactly.
    filter.setRequest (false, 1000.0f, 0.5f, false);
    auto passed = input;
    processInBlocks (filter, passed);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (passed.getSample (ch, i), input.getSample (ch, i)) << "an idle slot leaves the block untouched";
    // A negative designed frequency marks that no design is held.
    EXPECT_LT (filter.getDesignedFrequency(), 0.0f) << "switching off drops the design";

    filter.setRequest (true, 800.0f, 4.0f, false);
    auto again = input;
    processInBlocks (filter, again);

    // A freshly prepared filter with the same request is the bit-exact reference, so any state
    // left from the first pass would show up as a difference.
    AuditionFilter fresh;
    fresh.prepare (specFor (sampleRate));
    fresh.setRequest (true, 800.0f, 4.0f, false);
    auto reference = input;
    processInBlocks (fresh, reference);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (again.getSample (ch, i), reference.getSample (ch, i)) << "state was not cleared, sample " << i;
}

TEST (AuditionFilter, ChannelsBeyondThePreparedOnesPassUnchanged)
{
    AuditionFilter filter;
    // The filter is prepared for 2 channels but is given a 4-channel buffer. Channels 2 and 3 must
    // come back identical to the input.
    filter.prepare (specFor (48000.0, 2));
    filter.setRequest (true, 1000.0f, 1.0f, true);

    juce::AudioBuffer<float> buffer (4, 1024);
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, static_cast<float> (std::sin (2.0 * pi * 1000.0 * i / 48000.0)));
    const auto original = buffer;

    processInBlocks (filter, buffer);

    // The window starting at sample 512 skips the notch's onset. A ratio of 0.1 is -20 dB.
    EXPECT_LT (buffer.getRMSLevel (0, 512, 512), 0.1f * original.getRMSLevel (0, 512, 512)) << "the notch removes 1 kHz";
    for (int ch = 2; ch < 4; ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (ch, i), original.getSample (ch, i));
}

TEST (AuditionFilter, ProcessorRunsBothSlotsInSeries)
{
    struct SlotCase
    {
        bool bandPassOn;
        double bandPassFc, bandPassQ;
        bool filterOn;
        double filterFc, filterQ;
        bool notch;
        double probe;   // a whole number of periods in one 512-sample block at 48 kHz
    };

    const SlotCase cases[] = {
        { false, 1000.0, 2.0, false, 1000.0, 1.0, false, 1500.0 },
        { true, 1000.0, 2.0, false, 1000.0, 1.0, false, 1500.0 },
        { false, 1000.0, 2.0, true, 1000.0, 0.7, true, 1500.0 },
        { true, 1000.0, 2.0, true, 1000.0, 0.7, true, 1500.0 },
        { true, 2000.0, 1.0, true, 3000.0, 4.0, false, 3000.0 },
    };

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    for (const auto& c : cases)
    {
        OvelinAudioProcessor processor;
        ASSERT_TRUE (ovelin::test::prepareProcessor (processor, sampleRate, blockSize));
        processor.setAuditionBandPass (c.bandPassOn, (float) c.bandPassFc, (float) c.bandPassQ);
        processor.setAuditionFilter (c.filterOn, (float) c.filterFc, (float) c.filterQ, c.notch);

        juce::AudioBuffer<float> buffer (2, blockSize);
        long long index = 0;
        ovelin::test::runSineBlocks (processor, buffer, 150, c.probe, 0.5f, index);

        // Stages in series multiply their linear gains, so their dB values add. A slot that is off
        // contributes 0 dB.
        auto expected = 0.0;
        if (c.bandPassOn)
            expected += expectedBandPassDb (c.probe, c.bandPassFc, c.bandPassQ, sampleRate);
        if (c.filterOn)
            expected += c.notch ? expectedNotchDb (c.probe, c.filterFc, c.filterQ, sampleRate)
                                : expectedBandPassDb (c.probe, c.filterFc, c.filterQ, sampleRate);

        // A sine of amplitude 0.5 has RMS 0.5/√2 ≈ 0.354. The probes of 1500 and 3000 Hz fit 16
        // and 32 whole periods into 512 samples at 48 kHz, which is why a tighter 0.01 dB
        // tolerance holds than in measureGainDb.
        const auto inputRms = 0.5 / std::sqrt (2.0);
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_NEAR (20.0 * std::log10 (buffer.getRMSLevel (ch, 0, blockSize) / inputRms), expected, 0.01)
                << "slots " << c.bandPassOn << c.filterOn << " channel " << ch;
    }
}
