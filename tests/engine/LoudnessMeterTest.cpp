/*
 * Checks the meter against the EBU Tech 3341 and 3342 test signals, its K-weighting against the
 * ITU-R BS.1770 filter coefficients, and its peak, crest, dynamics, history and reset readouts,
 * then the same readouts as the processor forwards them. SineFeeder drives a prepared meter with
 * stereo sines in host blocks that do not line up with the 100 ms meter blocks, and can run a
 * callback after each block to check readouts partway through. Each test builds its own meter and
 * prepares it before the first process call. biquadGainDb works out the expected filter response
 * on its own, so the K-weighting test does not depend on the meter's filters.
 */
#include "engine/LoudnessMeter.h"
#include "engine/OvelinAudioProcessor.h"
#include "engine/ParameterLayout.h"
#include "support/ProcessorDriving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double rate = 48000.0;
constexpr int block100ms = 4800;        // samples of one 100 ms meter block at 48 kHz
constexpr float ebuTolerance = 0.1f;    // LU: the tolerance of EBU Tech 3341 and 3342

// One stretch of the test signal at a constant level; SineFeeder turns its seconds into samples at
// the file's 48 kHz rate.
struct Segment
{
    double seconds;
    double levelDbfs;   // peak level of the sine in each channel
};

/**
    Feeds a stereo sine (same in both channels) made of segments of different levels, in host-sized
    blocks that do not line up with the meter's 100 ms blocks. The phase runs on across segments.
    `afterBlock` is called after every host block with the number of samples fed so far.
*/
class SineFeeder
{
public:
    // The default 512-sample host block does not divide the 4800-sample meter block (4800 / 512 =
    // 9.375), so meter blocks end partway through host blocks.
    explicit SineFeeder (double frequencyHz = 1000.0, int hostBlock = 512)
        : frequency (frequencyHz), buffer (2, hostBlock) {}

    template <typename Callback>
    void feed (LoudnessMeter& meter, const std::vector<Segment>& segments, Callback&& afterBlock)
    {
        for (const auto& segment : segments)
        {
            // Peak amplitude from dBFS: -20 dBFS gives 0.1, -6 dBFS about 0.501.
            const auto amplitude = std::pow (10.0, segment.levelDbfs / 20.0);
            // Rounded to whole samples at 48 kHz: 20.1 s gives 964800 samples.
            auto remaining = static_cast<long long> (std::llround (segment.seconds * rate));

            while (remaining > 0)
            {
                // The last host block of a segment is shorter: 0.1 s with 512-sample blocks is 9
                // full blocks plus one of 192 samples.
                const auto n = static_cast<int> (std::min<long long> (remaining, buffer.getNumSamples()));
                // The view wraps the same channel memory with only n samples, so a short final
                // block never passes samples left over from the previous block.
                juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);

                for (int i = 0; i < n; ++i)
                {
                    // sampleIndex runs on across segments and across later feed calls on the same
                    // feeder, so a level change never restarts the sine's phase.
                    const auto x = static_cast<float> (amplitude * std::sin (2.0 * pi * frequency * (double) sampleIndex++ / rate));
                    view.setSample (0, i, x);
                    view.setSample (1, i, x);
                }

                meter.process (view);
                remaining -= n;
                // The callback runs after process, so any readout it checks already includes the
                // block just fed.
                afterBlock (sampleIndex);
            }
        }
    }

    // Same as the other overload, with a callback that does nothing.
    void feed (LoudnessMeter& meter, const std::vector<Segment>& segments)
    {
        feed (meter, segments, [] (long long) {});
    }

private:
    double frequency;
    juce::AudioBuffer<float> buffer;
    // Kept between feed calls; this is what carries the phase when a test feeds one feeder several
    // times.
    long long sampleIndex = 0;
};

// Returns the meter so that preparing can be written inside the argument of a feed call.
LoudnessMeter& preparedMeter (LoudnessMeter& meter, double sampleRate = rate)
{
    meter.prepare (sampleRate);
    return meter;
}

// The buffer is cleared because a newly built JUCE AudioBuffer has undefined contents.
void feedSilence (LoudnessMeter& meter, int samples, int channels = 2)
{
    juce::AudioBuffer<float> silence (channels, samples);
    silence.clear();
    meter.process (silence);
}

/** Gain in dB of one biquad (b0, b1, b2, 1, a1, a2) at f: |B(e^jw)| / |A(e^jw)|. */
double biquadGainDb (const double (&c)[5], double f, double sampleRate)
{
    // z^-1 taken on the unit circle at the angle of f; at 12 kHz and 48 kHz that angle is -pi/2.
    const auto z1 = std::polar (1.0, -2.0 * pi * f / sampleRate);
    const auto z2 = z1 * z1;
    const auto numerator = c[0] + c[1] * z1 + c[2] * z2;
    const auto denominator = 1.0 + c[3] * z1 + c[4] * z2;
    // The 1.0 in the denominator is a0, which the table gives already normalised to 1.
    return 20.0 * std::log10 (std::abs (numerator) / std::abs (denominator));
}
} // namespace

// --- EBU Tech 3341 ----------------------------------------------------------------------------------

TEST (LoudnessMeter, SteadyTonesReadTheirLevel)
{
    // Each level gets a new meter, so no window or gate carries over from the previous level.
    for (const auto level : { -23.0, -33.0 })   // Tech 3341 cases 1 and 2
    {
        LoudnessMeter meter;
        // 20 s fills the momentary, short-term and gating windows many times over.
        SineFeeder().feed (preparedMeter (meter), { { 20.0, level } });

        EXPECT_NEAR (meter.getMomentaryLufs(), level, ebuTolerance);
        EXPECT_NEAR (meter.getShortTermLufs(), level, ebuTolerance);
        EXPECT_NEAR (meter.getIntegratedLufs(), level, ebuTolerance);
    }
}

TEST (LoudnessMeter, IntegratedLoudnessGatesQuietParts)
{
    // In each case the quieter parts fall under the BS.1770 gates (-70 LUFS absolute, 10 LU below
    // the ungated mean relative), so every case should integrate to -23.
    const std::vector<std::vector<Segment>> cases = {
        { { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 } },                                        // Tech 3341 case 3
        { { 10.0, -72.0 }, { 10.0, -36.0 }, { 60.0, -23.0 }, { 10.0, -36.0 }, { 10.0, -72.0 } },      // case 4
        { { 20.0, -26.0 }, { 20.1, -20.0 }, { 20.0, -26.0 } },                                        // case 5
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        LoudnessMeter meter;
        preparedMeter (meter);
        SineFeeder feeder;
        feeder.feed (meter, cases[i]);
        // The integrated loudness is refreshed once per second; one more second takes in the end.
        feeder.feed (meter, { { 1.0, -200.0 } });
        // The -200 dBFS second lies far under the absolute gate, so it cannot change the gated
        // mean; i + 3 turns the index into the case number.
        EXPECT_NEAR (meter.getIntegratedLufs(), -23.0, ebuTolerance) << "case " << i + 3;
    }
}

TEST (LoudnessMeter, ShortTermAndMomentaryWindowsHaveTheirLength)
{
    // Tech 3341 case 9: a 3 s period of -20 and -30 dBFS reads -23 short-term in every window of 3 s.
    {
        LoudnessMeter meter;
        preparedMeter (meter);
        std::vector<Segment> signal;
        // Five periods of 1.34 + 1.66 = 3.0 s, 15 s in all.
        for (int i = 0; i < 5; ++i)
            signal.insert (signal.end(), { { 1.34, -20.0 }, { 1.66, -30.0 } });

        // Segment ends cut some host blocks short (1.34 s is 13 blocks of 4800 plus 1920 samples),
        // so the short-term value is checked at many offsets within the period; an ASSERT in the
        // callback leaves only that call, and feeding goes on.
        SineFeeder (1000.0, block100ms).feed (meter, signal, [&] (long long fed)
        {
            if (fed > 3 * (long long) rate)
            {
                ASSERT_NEAR (meter.getShortTermLufs(), -23.0, ebuTolerance) << "at sample " << fed;
            }
        });
    }

    // Tech 3341 case 12: a 400 ms period of -20 and -30 dBFS reads -23 momentary in every window of 400 ms.
    {
        LoudnessMeter meter;
        preparedMeter (meter);
        std::vector<Segment> signal;
        // 25 periods of 0.18 + 0.22 = 0.4 s give 10 s; checks begin after the first second.
        for (int i = 0; i < 25; ++i)
            signal.insert (signal.end(), { { 0.18, -20.0 }, { 0.22, -30.0 } });

        SineFeeder (1000.0, block100ms).feed (meter, signal, [&] (long long fed)
        {
            if (fed > (long long) rate)
            {
                ASSERT_NEAR (meter.getMomentaryLufs(), -23.0, ebuTolerance) << "at sample " << fed;
            }
        });
    }
}

// --- EBU Tech 3342 ----------------------------------------------------------------------------------

TEST (LoudnessMeter, LoudnessRangeOfTheTech3342Signals)
{
    struct RangeCase
    {
        std::vector<double> levels;     // 20 s each
        float expectedLu;
    };

    // For the two-level cases the expected range is the step between the levels; the tolerance
    // below is the ±1 LU of Tech 3342.
    const RangeCase cases[] = {
        { { -20.0, -30.0 }, 10.0f },
        { { -20.0, -15.0 }, 5.0f },
        { { -40.0, -20.0 }, 20.0f },
        { { -50.0, -35.0, -20.0, -35.0, -50.0 }, 15.0f },
    };

    for (const auto& c : cases)
    {
        LoudnessMeter meter;
        preparedMeter (meter);
        std::vector<Segment> signal;
        for (auto level : c.levels)
            signal.push_back ({ 20.0, level });

        // Each level lasts 20 s, so a case is 40 s to 100 s of audio.
        SineFeeder().feed (meter, signal);
        EXPECT_NEAR (meter.getLoudnessRange(), c.expectedLu, 1.0f) << "first level " << c.levels.front();   // ±1 LU: Tech 3342
    }
}

// --- K-weighting --------------------------------------------------------------------------------------

TEST (LoudnessMeter, FullScaleSineInOneChannelReadsMinus3Point01)
{
    constexpr double amplitude = 1.0;
    // Channel 1 of stereo is cleared and never written, so the stereo meter sees the sine in the
    // left channel only.
    juce::AudioBuffer<float> stereo (2, block100ms), mono (1, block100ms);
    stereo.clear();

    LoudnessMeter stereoMeter, monoMeter;
    preparedMeter (stereoMeter);
    preparedMeter (monoMeter);

    // 40 blocks of 100 ms, 4 s in all, fill the 3 s short-term window.
    for (int b = 0; b < 40; ++b)
    {
        for (int i = 0; i < block100ms; ++i)
        {
            // The phase comes from the absolute sample index b * 4800 + i, so it runs on across
            // blocks; 997 Hz is the standard's test frequency.
            const auto x = static_cast<float> (amplitude * std::sin (2.0 * pi * 997.0 * (b * block100ms + i) / rate));
            stereo.setSample (0, i, x);
            mono.setSample (0, i, x);
        }
        stereoMeter.process (stereo);
        monoMeter.process (mono);
    }

    // ±0.01 LU: the standard states this reading to two decimals.
    EXPECT_NEAR (stereoMeter.getMomentaryLufs(), -3.01f, 0.01f);
    // The one-channel meter should read 10 log10(2), about 3.01 dB, higher, since two equal
    // channels double the summed power.
    EXPECT_NEAR (stereoMeter.getShortTermLufs(), -3.01f, 0.01f);
    // A one-channel block is measured as two identical channels.
    EXPECT_NEAR (monoMeter.getShortTermLufs(), stereoMeter.getShortTermLufs() + 10.0f * std::log10 (2.0f), 0.001f);
}

TEST (LoudnessMeter, KWeightingMatchesTheStandardsFilterTable)
{
    // Coefficients printed in ITU-R BS.1770 for 48 kHz: b0, b1, b2, a1, a2.
    const double shelf[5] = { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
    // The high-pass's numerator is 1, -2, 1, so its gain at 0 Hz is zero.
    const double highPass[5] = { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };

    // From 25 Hz, where the high-pass cuts, to 10 kHz, where the shelf lifts.
    for (const auto f : { 25.0, 60.0, 200.0, 1000.0, 3000.0, 10000.0 })
    {
        LoudnessMeter meter;
        preparedMeter (meter);
        // 4 s fills the 3 s short-term window before the reading is taken.
        SineFeeder (f).feed (meter, { { 4.0, -20.0 } });

        // Both channels carry A sin: the summed power is A^2 |H|^2, so L = 20 log10 A + |H| in dB - 0.691.
        const auto expected = -20.0 + biquadGainDb (shelf, f, rate) + biquadGainDb (highPass, f, rate) - 0.691;
        // 0.02 LU: sines that are not a whole number of periods in the 3 s window.
        EXPECT_NEAR (meter.getShortTermLufs(), expected, 0.02) << f << " Hz";
    }
}

// --- peaks, crest, dynamics ------------------------------------------------------------------------------

TEST (LoudnessMeter, PeakCrestAndDynamicsOfASine)
{
    // A fresh meter per level; at each level the peak and loudness readouts follow the level while
    // crest and dynamics stay constant.
    for (const auto level : { -6.0, -20.0, -40.0 })
    {
        LoudnessMeter meter;
        SineFeeder().feed (preparedMeter (meter), { { 4.0, level } });

        // 1 kHz at 48 kHz hits its crest on a sample, so the sample peak is the sine's peak.
        EXPECT_NEAR (meter.getRecentPeakDb(), level, 0.001);
        // Headroom reads as the peak's distance below 0 dBFS: a -6 dBFS peak gives 6 dB.
        EXPECT_NEAR (meter.getMaxPeakDb(), level, 0.001);
        EXPECT_NEAR (meter.getHeadroomDb(), -level, 0.001);
        // A sine's peak is sqrt(2) times its RMS: 3.01 dB.
        EXPECT_NEAR (meter.getCrestDb(), 3.0103, 0.01);
        // A stereo 1 kHz sine reads its peak level in LUFS, so peak minus loudness is close to 0.
        EXPECT_NEAR (meter.getDynamics(), 0.0, ebuTolerance);
        // The dynamics reading is close to 0 because the K-weighting gain near 1 kHz about offsets
        // the -0.691 term.
        EXPECT_NEAR (meter.getAverageDynamics(), 0.0, ebuTolerance);
        EXPECT_NEAR (meter.getMaxMomentaryLufs(), level, ebuTolerance);
        EXPECT_NEAR (meter.getMaxShortTermLufs(), level, ebuTolerance);
    }
}

TEST (LoudnessMeter, RecentPeakForgetsAfterThreeSeconds)
{
    LoudnessMeter meter;
    SineFeeder feeder;
    // After this the -6 dBFS part ended 2.9 s ago, still inside the 3 s recent-peak span.
    feeder.feed (preparedMeter (meter), { { 1.0, -6.0 }, { 2.9, -30.0 } });
    EXPECT_NEAR (meter.getRecentPeakDb(), -6.0, 0.001);
    // 0.2 s more makes the loud part 3.1 s old, past the span, while getMaxPeakDb keeps it.
    feeder.feed (meter, { { 0.2, -30.0 } });
    EXPECT_NEAR (meter.getRecentPeakDb(), -30.0, 0.001);
    EXPECT_NEAR (meter.getMaxPeakDb(), -6.0, 0.001) << "the maximum stays until a reset";
}

TEST (LoudnessMeter, SilenceHasNoValues)
{
    LoudnessMeter meter;
    preparedMeter (meter);
    // 70 meter blocks, 7 s, longer than every window.
    feedSilence (meter, 70 * block100ms);

    for (const auto value : { meter.getMomentaryLufs(), meter.getShortTermLufs(), meter.getIntegratedLufs(),
                              meter.getRecentPeakDb(), meter.getLoudnessRange(), meter.getMaxMomentaryLufs(),
                              meter.getMaxShortTermLufs(), meter.getMaxPeakDb() })
        EXPECT_EQ (value, LoudnessMeter::noValue);

    // These four readouts give 0 rather than noValue when there is nothing to measure.
    EXPECT_EQ (meter.getDynamics(), 0.0f);
    EXPECT_EQ (meter.getCrestDb(), 0.0f);
    EXPECT_EQ (meter.getAverageDynamics(), 0.0f);
    EXPECT_EQ (meter.getHeadroomDb(), 0.0f);
    float history[4];
    EXPECT_EQ (meter.copyHistory (history, 4), 0) << "the history stands still in silence";
}

// At -75 LUFS every block lies under the -70 LUFS absolute gate: short-term still reads, but
// nothing feeds the gated figures.
TEST (LoudnessMeter, BelowTheAbsoluteGateThereIsNoIntegratedLoudnessOrRange)
{
    LoudnessMeter meter;
    SineFeeder().feed (preparedMeter (meter), { { 10.0, -75.0 } });
    EXPECT_NEAR (meter.getShortTermLufs(), -75.0, ebuTolerance);
    EXPECT_EQ (meter.getIntegratedLufs(), LoudnessMeter::noValue);
    EXPECT_EQ (meter.getLoudnessRange(), LoudnessMeter::noValue);
}

TEST (LoudnessMeter, GatedFiguresAppearWhenTheirWindowsHaveFilled)
{
    LoudnessMeter meter;
    preparedMeter (meter);
    SineFeeder feeder (1000.0, block100ms);

    // One 4800-sample feed per meter block, so blockNumber counts meter blocks exactly.
    for (int blockNumber = 1; blockNumber <= 60; ++blockNumber)
    {
        feeder.feed (meter, { { 0.1, -20.0 } });

        if (blockNumber == 1)
        {
            EXPECT_GT (meter.getMomentaryLufs(), LoudnessMeter::noValue) << "one block already gives momentary loudness";
        }

        // 4 blocks fill the momentary window, then 10 stored values start the integrated loudness.
        EXPECT_EQ (meter.getIntegratedLufs() > LoudnessMeter::noValue, blockNumber >= 13) << "block " << blockNumber;
        // Short-term values enter the range store from block 30; 30 of them are needed, at block 59.
        EXPECT_EQ (meter.getLoudnessRange() > LoudnessMeter::noValue, blockNumber >= 59) << "block " << blockNumber;
    }
    // All short-term values of a steady tone are equal, so their spread is 0.
    EXPECT_NEAR (meter.getLoudnessRange(), 0.0f, 0.01f) << "a steady tone has no range";
}

TEST (LoudnessMeter, BlockLengthFollowsTheSampleRate)
{
    // Expected lengths are a tenth of the rate rounded to nearest (11025 gives 1102.5, read as
    // 1103; 8 gives 1); a zero rate falls back to the 48 kHz length.
    for (const auto& [sampleRate, expected] : { std::pair { 44100.0, 4410 }, { 48000.0, 4800 }, { 96000.0, 9600 },
                                               { 22050.0, 2205 }, { 11025.0, 1103 }, { 8.0, 1 }, { 0.0, 4800 } })
    {
        LoudnessMeter meter;
        meter.prepare (sampleRate);
        EXPECT_EQ (meter.getBlockLength(), expected) << sampleRate << " Hz";
    }
}

TEST (LoudnessMeter, ReadsTheSameLoudnessAtOtherSampleRates)
{
    for (const auto sampleRate : { 44100.0, 96000.0 })
    {
        LoudnessMeter meter;
        meter.prepare (sampleRate);
        const auto amplitude = std::pow (10.0, -23.0 / 20.0);
        juce::AudioBuffer<float> buffer (2, 1000);
        long long index = 0;

        // The block count is truncated: at 44.1 kHz, 220500 / 1000 gives 220 blocks, 4.99 s, still
        // past the 3 s window.
        for (int b = 0; b < (int) (sampleRate * 5) / 1000; ++b)
        {
            for (int i = 0; i < 1000; ++i, ++index)
            {
                const auto x = static_cast<float> (amplitude * std::sin (2.0 * pi * 1000.0 * (double) index / sampleRate));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            meter.process (buffer);
        }

        EXPECT_NEAR (meter.getShortTermLufs(), -23.0, ebuTolerance) << sampleRate << " Hz";
    }
}

// --- history --------------------------------------------------------------------------------------------

TEST (LoudnessMeter, HistoryKeepsTheNewest3000ShortTermValuesOldestFirst)
{
    // 8 kHz keeps the 4000 blocks cheap; the history does not depend on the rate.
    constexpr double lowRate = 8000.0;
    LoudnessMeter meter;
    meter.prepare (lowRate);
    // At 8 kHz the block is 800 samples; each host block below is exactly one meter block, so each
    // process adds one history value to match one entry of shortTermAfterEachBlock.
    const auto blockLength = meter.getBlockLength();

    std::vector<float> shortTermAfterEachBlock;
    juce::AudioBuffer<float> buffer (2, blockLength);

    for (int b = 0; b < 4000; ++b)
    {
        // A level that keeps changing, so that neighbouring history values differ.
        const auto amplitude = 0.1 + 0.05 * std::sin (b * 0.37);
        for (int i = 0; i < blockLength; ++i)
        {
            const auto x = static_cast<float> (amplitude * std::sin (2.0 * pi * 500.0 * (b * blockLength + i) / lowRate));
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        meter.process (buffer);
        shortTermAfterEachBlock.push_back (meter.getShortTermLufs());
    }

    // Room for 5000 and a fill of 1.0, but only 3000 are written, as the history holds the last
    // 3000 of the 4000 blocks, from block 1000 on.
    std::vector<float> copy (5000, 1.0f);
    ASSERT_EQ (meter.copyHistory (copy.data(), 5000), 3000);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ (copy[(size_t) i], shortTermAfterEachBlock[(size_t) (1000 + i)]) << "value " << i;

    // A smaller buffer gets the newest values, still oldest first: the front is block 3990 and the
    // back is block 3999.
    std::vector<float> newest (10);
    ASSERT_EQ (meter.copyHistory (newest.data(), 10), 10);
    EXPECT_EQ (newest.back(), shortTermAfterEachBlock.back());
    EXPECT_EQ (newest.front(), shortTermAfterEachBlock[3990]);

    // A null buffer, a zero or a negative count each copy nothing.
    EXPECT_EQ (meter.copyHistory (nullptr, 10), 0);
    EXPECT_EQ (meter.copyHistory (newest.data(), 0), 0);
    EXPECT_EQ (meter.copyHistory (newest.data(), -3), 0);
}

TEST (LoudnessMeter, HistoryCopyReturnsOnlyWhatWasWritten)
{
    LoudnessMeter meter;
    // 0.7 s gives 7 meter blocks, so 7 history values, written though the 3 s window has not
    // filled yet.
    SineFeeder (1000.0, block100ms).feed (preparedMeter (meter), { { 0.7, -20.0 } });

    float copy[100];
    ASSERT_EQ (meter.copyHistory (copy, 100), 7);
    EXPECT_NEAR (copy[6], meter.getShortTermLufs(), 1.0e-6);
}

// --- reset ------------------------------------------------------------------------------------------------

TEST (LoudnessMeter, ResetClearsOnlyTheLongTermValues)
{
    LoudnessMeter meter;
    SineFeeder feeder (1000.0, block100ms);
    // A loud part, then enough of a quieter one to fill every running window.
    feeder.feed (preparedMeter (meter), { { 10.0, -10.0 }, { 4.0, -30.0 } });
    EXPECT_NEAR (meter.getMaxPeakDb(), -10.0, 0.001);

    // The request is a flag: take returns true once per request and does not itself reset, so the
    // test calls reset as the audio thread would.
    EXPECT_FALSE (meter.takeResetRequest());
    meter.requestReset();
    EXPECT_TRUE (meter.takeResetRequest());
    EXPECT_FALSE (meter.takeResetRequest()) << "a request is served exactly once";
    meter.reset();

    EXPECT_EQ (meter.getIntegratedLufs(), LoudnessMeter::noValue);
    EXPECT_EQ (meter.getLoudnessRange(), LoudnessMeter::noValue);
    EXPECT_EQ (meter.getMaxMomentaryLufs(), LoudnessMeter::noValue);
    EXPECT_EQ (meter.getMaxShortTermLufs(), LoudnessMeter::noValue);
    EXPECT_EQ (meter.getMaxPeakDb(), LoudnessMeter::noValue);
    EXPECT_EQ (meter.getAverageDynamics(), 0.0f);
    float copy[4];
    EXPECT_EQ (meter.copyHistory (copy, 4), 0);

    // The running windows and crest survive the reset; only gated, maximum, average and history
    // values are cleared.
    EXPECT_NEAR (meter.getShortTermLufs(), -30.0, ebuTolerance) << "the running windows keep going";
    EXPECT_NEAR (meter.getMomentaryLufs(), -30.0, ebuTolerance);
    EXPECT_NEAR (meter.getCrestDb(), 3.01, 0.01);

    // Only what follows the reset counts: the loud part is gone from the long-term values.
    feeder.feed (meter, { { 2.0, -30.0 } });
    // 2 s, 20 blocks after the reset, integrate to -30 since the -10 part no longer counts.
    EXPECT_NEAR (meter.getIntegratedLufs(), -30.0, ebuTolerance);
    EXPECT_NEAR (meter.getMaxPeakDb(), -30.0, 0.001);
    EXPECT_NEAR (meter.getMaxMomentaryLufs(), -30.0, ebuTolerance);
    EXPECT_NEAR (meter.getMaxShortTermLufs(), -30.0, ebuTolerance);
    // History fills again after the reset; 20 new blocks give more than 4 values.
    EXPECT_EQ (meter.copyHistory (copy, 4), 4);
}

TEST (LoudnessMeter, PrepareDropsAPendingResetRequest)
{
    // The request is made on an unprepared meter; prepare must clear it.
    LoudnessMeter meter;
    meter.requestReset();
    meter.prepare (rate);
    EXPECT_FALSE (meter.takeResetRequest());
}

TEST (LoudnessMeter, RecoversFromANonFiniteSample)
{
    LoudnessMeter meter;
    SineFeeder feeder (1000.0, block100ms);
    feeder.feed (preparedMeter (meter), { { 1.0, -20.0 } });

    // A zeroed 64-sample block with one NaN and one infinity, in different channels.
    juce::AudioBuffer<float> poisoned (2, 64);
    poisoned.clear();
    poisoned.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    poisoned.setSample (1, 20, std::numeric_limits<float>::infinity());
    meter.process (poisoned);

    // 4 s of clean signal refill the 3 s window, so the momentary and short-term values show
    // whether the bad samples were left in the meter's state; the integrated value is only
    // required to be finite.
    feeder.feed (meter, { { 4.0, -20.0 } });
    EXPECT_NEAR (meter.getShortTermLufs(), -20.0, ebuTolerance);
    EXPECT_NEAR (meter.getMomentaryLufs(), -20.0, ebuTolerance);
    EXPECT_TRUE (std::isfinite (meter.getIntegratedLufs()));
}

// --- in the processor ------------------------------------------------------------------------------------

namespace
{
// 480 samples are 10 ms at 48 kHz.
constexpr int processorBlock = 480;     // 10 host blocks make one meter block
constexpr int blocksPerSecond = 100;
} // namespace

TEST (LoudnessMeter, ProcessorMeasuresItsOutputAndForwardsTheReadouts)
{
    using namespace ovelin::test;
    OvelinAudioProcessor processor;
    // The gain parameter is set to -10 dB before preparing.
    setPlain (processor, ParameterIds::gain, -10.0f);
    ASSERT_TRUE (prepareProcessor (processor, rate, processorBlock));

    juce::AudioBuffer<float> buffer (2, processorBlock);
    long long index = 0;
    // 5 s of 1 kHz at -13 dBFS.
    runSineBlocks (processor, buffer, 5 * blocksPerSecond, 1000.0, std::pow (10.0f, -13.0f / 20.0f), index);

    // -13 dBFS in, -10 dB of gain: the meter sees the output at -23.
    const ILufsSource& source = processor;
    EXPECT_NEAR (source.getMomentaryLufs(), -23.0, ebuTolerance);
    EXPECT_NEAR (source.getShortTermLufs(), -23.0, ebuTolerance);
    EXPECT_NEAR (source.getIntegratedLufs(), -23.0, ebuTolerance);
    EXPECT_NEAR (source.getMaxMomentaryLufs(), -23.0, ebuTolerance);
    EXPECT_NEAR (source.getMaxShortTermLufs(), -23.0, ebuTolerance);
    EXPECT_NEAR (source.getRecentPeakDb(), -23.0, 0.001);
    EXPECT_NEAR (source.getMaxPeakDb(), -23.0, 0.001);
    EXPECT_NEAR (source.getHeadroomDb(), 23.0, 0.001);
    EXPECT_NEAR (source.getCrestDb(), 3.01, 0.01);
    EXPECT_NEAR (source.getDynamics(), 0.0, ebuTolerance);
    EXPECT_NEAR (source.getAverageDynamics(), 0.0, ebuTolerance);
    // At 5 s there are 50 short-term values, and by the count of
    // GatedFiguresAppearWhenTheirWindowsHaveFilled only the 21 from block 30 on are in the range
    // store; the test expects -100 here.
    EXPECT_NEAR (source.getLoudnessRange(), -100.0f, 0.001f) << "fewer than 30 short-term values in the range store";

    float history[100];
    // 5 s at 100 ms per meter block give 50 history values.
    EXPECT_EQ (source.copyLufsHistory (history, 100), 50);
    EXPECT_NEAR (history[49], source.getShortTermLufs(), 1.0e-6);
    EXPECT_EQ (source.copyLufsHistory (nullptr, 100), 0);
    EXPECT_EQ (source.copyLufsHistory (history, 0), 0);

    // While bypassed the meter stands still.
    setPlain (processor, ParameterIds::bypass, 1.0f);
    // A 0.9 peak (about -0.9 dBFS) would raise the maximum peak if measured, so an unchanged -23
    // and a history still at 50 show the meter was not fed.
    runSineBlocks (processor, buffer, blocksPerSecond, 1000.0, 0.9f, index);
    EXPECT_NEAR (source.getMaxPeakDb(), -23.0, 0.001);
    EXPECT_EQ (source.copyLufsHistory (history, 100), 50);
}

TEST (LoudnessMeter, ProcessorServesResetRequestsAndTransportStarts)
{
    using namespace ovelin::test;
    OvelinAudioProcessor processor;
    ScriptedPlayHead playHead;
    processor.setPlayHead (&playHead);
    ASSERT_TRUE (prepareProcessor (processor, rate, processorBlock));

    juce::AudioBuffer<float> buffer (2, processorBlock);
    long long index = 0;
    const auto loud = std::pow (10.0f, -20.0f / 20.0f);
    const auto measureLoud = [&] { runSineBlocks (processor, buffer, 2 * blocksPerSecond, 1000.0, loud, index); };
    // Reset is judged by two long-term values that only a reset or a prepare clears.
    const auto isReset = [&] { return processor.getMaxPeakDb() == LoudnessMeter::noValue && processor.getIntegratedLufs() == LoudnessMeter::noValue; };

    measureLoud();
    processor.requestLufsReset();
    // requestLufsReset only raises the request; values stay until the audio thread next processes
    // a block.
    EXPECT_NEAR (processor.getMaxPeakDb(), -20.0, 0.001) << "the audio thread serves the request";
    // One 480-sample block, less than a meter block, is enough, so the request is served before
    // the meter block is complete.
    runSineBlocks (processor, buffer, 1, 1000.0, loud, index);   // less than one meter block
    EXPECT_TRUE (isReset());
    // The short-term window was not cleared by the reset.
    EXPECT_NEAR (processor.getShortTermLufs(), -20.0, ebuTolerance);

    struct TransportCase
    {
        bool resetOnPlay, wasPlaying, playing, expectReset;
    };

    // Only the false-to-true transport change with the setting on is expected to reset.
    const TransportCase cases[] = {
        { true, false, true, true },      // a transport start with the setting on
        { true, true, true, false },      // still playing
        { false, false, true, false },    // the setting off
        { true, true, false, false },     // a stop
    };

    for (const auto& c : cases)
    {
        processor.lufsResetOnPlay = c.resetOnPlay;
        playHead.setPlaying (c.wasPlaying);
        // Two seconds with the playhead already in wasPlaying, then the check that long-term
        // values exist, so that a reset seen next can only come from the change below.
        measureLoud();
        ASSERT_FALSE (isReset());

        playHead.setPlaying (c.playing);
        // One host block after the playhead changes is enough for the processor to see it.
        runSineBlocks (processor, buffer, 1, 1000.0, loud, index);
        EXPECT_EQ (isReset(), c.expectReset) << "setting " << c.resetOnPlay << ", " << c.wasPlaying << " -> " << c.playing;
    }

    // The processor was declared before the playhead, so it outlives it; clearing the pointer
    // stops it holding a destroyed playhead.
    processor.setPlayHead (nullptr);
}
