/*
 * Tests the test-signal generator by rebuilding each expected output independently and comparing
 * it sample by sample or statistically. Noise is checked against a drand48 reference, sines
 * against closed-form expressions, and pink noise against a spectral slope fitted from averaged
 * FFTs. Each test prepares a generator, then configures it, then renders it in 512-sample host
 * blocks into a buffer pre-filled with 0.5. That fill exposes any sample left unwritten. The last
 * two tests drive the whole processor and inspect what its recording sinks and output buffer
 * receive.
 */
#include "engine/OvelinAudioProcessor.h"
#include "engine/ParameterLayout.h"
#include "engine/TestSignalGenerator.h"
#include "support/ProcessorDriving.h"
#include "support/RecordingSinks.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
constexpr double pi = juce::MathConstants<double>::pi;
constexpr double twoPi = 2.0 * pi;
// Sample rate for every test that does not pass its own; the bin frequencies in
// spectralSlopeDbPerOctave also assume it.
constexpr double rate = 48000.0;
constexpr float ebuTolerance = 0.1f;    // LU: the tolerance of EBU Tech 3341

/** The C library's drand48 family on an explicit state: jrand48 returns bits 16 to 47 of the next
    48-bit state, the same generator the test signal claims to use. */
class LibcGenerator
{
public:
    // Splits the 48-bit seed into three 16-bit words, lowest first, which is the state layout
    // jrand48 works on; bits above 47 are dropped.
    explicit LibcGenerator (uint64_t seed)
        : state { (unsigned short) (seed & 0xffff), (unsigned short) ((seed >> 16) & 0xffff),
                  (unsigned short) ((seed >> 32) & 0xffff) } {}

    // jrand48 returns a signed 32-bit value; the uint32_t cast maps -1 to 4294967295 and scaling
    // by 2^-32 gives a value in [0, 1).
    double nextUniform() { return static_cast<double> (static_cast<uint32_t> (jrand48 (state))) * 0x1p-32; }

    // Maps [0, 1) linearly onto [-1, 1): a draw of 0.25 becomes -0.5, and 0.75 becomes 0.5.
    float nextNoise()
    {
        // The draw is rounded to single precision and kept below 1, so noise stays inside [-1, 1).
        return std::min (static_cast<float> (nextUniform()), 0.9999999f) * 2.0f - 1.0f;
    }

private:
    // Advanced in place by every jrand48 call, so successive draws continue one sequence.
    unsigned short state[3];
};

// Aggregate initialisers in the tests fill these in declaration order; unnamed fields keep a 1 kHz
// mono sine at 0 dB.
struct Settings
{
    int type = TestSignalGenerator::sine;
    int stereoMode = TestSignalGenerator::mono;
    float frequency = 1000.0f;
    float levelDb = 0.0f;
    float sweepRate = 10.0f;
};

// Every test's generator is switched on here, so a test that wants it off must call setEnabled
// (false) afterwards.
void configure (TestSignalGenerator& generator, const Settings& s)
{
    generator.setEnabled (true);
    generator.setType (s.type);
    generator.setStereoMode (s.stereoMode);
    generator.setFrequency (s.frequency);
    generator.setLevelDb (s.levelDb);
    generator.setSweepRate (s.sweepRate);
}

/** Renders `samples` samples in host blocks of 512 into a buffer of `channels` channels that starts
    out filled with 0.5, so that untouched samples show. */
juce::AudioBuffer<float> render (TestSignalGenerator& generator, int samples, int channels = 2)
{
    juce::AudioBuffer<float> result (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (result.getWritePointer (ch), 0.5f, samples);

    for (int start = 0; start < samples; start += 512)
    {
        // The view shares result's channel pointers from `start` on, so the generator writes
        // straight into result; 1000 samples go as 512 then 488.
        juce::AudioBuffer<float> view (result.getArrayOfWritePointers(), channels, start, std::min (512, samples - start));
        generator.render (view);
    }

    return result;
}

// prepare comes before configure, so the settings are applied to an already prepared generator.
TestSignalGenerator preparedGenerator (const Settings& settings, double sampleRate = rate)
{
    TestSignalGenerator generator;
    generator.prepare (sampleRate);
    configure (generator, settings);
    return generator;
}

/** Slope in dB per octave of the averaged power spectrum between 50 Hz and 10 kHz, fitted over octave bands. */
double spectralSlopeDbPerOctave (const std::vector<float>& signal)
{
    // 4096-point frames: at 48 kHz each bin spans 11.71875 Hz.
    constexpr int order = 12;
    constexpr int size = 1 << order;
    juce::dsp::FFT fft (order);
    // The false leaves the Hann table unnormalised; only the slope is used, so a constant gain
    // drops out.
    juce::dsp::WindowingFunction<float> window (size, juce::dsp::WindowingFunction<float>::hann, false);

    // One accumulator per bin from DC to Nyquist, summed over all frames.
    std::vector<double> power (size / 2 + 1, 0.0);
    // JUCE's frequency-only transform works in place on twice the FFT size.
    std::vector<float> frame (2 * size);

    // Only whole frames count: 1 << 20 samples give exactly 256 frames, and any remainder is
    // ignored.
    for (size_t start = 0; start + size <= signal.size(); start += size)
    {
        // Clears the upper half, which the previous transform left filled.
        std::fill (frame.begin(), frame.end(), 0.0f);
        std::copy_n (signal.begin() + (long) start, size, frame.begin());
        window.multiplyWithWindowingTable (frame.data(), size);
        fft.performFrequencyOnlyForwardTransform (frame.data());

        for (size_t bin = 0; bin < power.size(); ++bin)
            power[bin] += (double) frame[bin] * frame[bin];
    }

    // Mean power density per octave band centred on 62.5 Hz x 2^k, then a least-squares line.
    std::vector<double> xs, ys;
    // Eight bands, 62.5 Hz up to 8 kHz; each spans centre/√2 to centre·√2, about 44 Hz to 11.3 kHz
    // in all.
    for (double centre = 62.5; centre <= 8000.0; centre *= 2.0)
    {
        double sum = 0.0;
        int bins = 0;
        for (size_t bin = 1; bin < power.size(); ++bin)
        {
            // Bin 0 (DC) is skipped by starting at 1, so the lowest frequency examined is 11.72
            // Hz.
            const auto f = (double) bin * rate / size;
            if (f >= centre / std::sqrt (2.0) && f < centre * std::sqrt (2.0))
            {
                sum += power[bin];
                ++bins;
            }
        }
        xs.push_back (std::log2 (centre));
        // The mean rather than the sum keeps white noise flat: the 62.5 Hz band holds bins 4 to 7,
        // and the 125 Hz band holds twice as many.
        ys.push_back (10.0 * std::log10 (sum / bins));
    }

    const auto n = (double) xs.size();
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        sx += xs[i]; sy += ys[i]; sxx += xs[i] * xs[i]; sxy += xs[i] * ys[i];
    }
    // Ordinary least-squares slope; x is log2 of frequency, so the result is dB per octave.
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}
} // namespace

TEST (TestSignalGenerator, NoiseFollowsTheDrand48SequenceFromItsSeeds)
{
    // Mono puts the same draw on both channels.
    auto generator = preparedGenerator ({ TestSignalGenerator::whiteNoise, TestSignalGenerator::mono });
    // Two independent references, one per seed, to follow the left and right sequences separately.
    LibcGenerator main (TestSignalGenerator::noiseSeed), second (TestSignalGenerator::secondNoiseSeed);

    auto mono = render (generator, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        const auto expected = main.nextNoise();
        ASSERT_EQ (mono.getSample (0, i), expected) << "sample " << i;
        ASSERT_EQ (mono.getSample (1, i), expected) << "sample " << i;
    }

    // prepare restarts the oscillators, never the noise.
    generator.prepare (rate);

    // The references are not reset: main carries on from draw 1001, and second starts at its first
    // draw. Both modes continue the same two sequences in turn.
    for (const auto mode : { TestSignalGenerator::decorrelated, TestSignalGenerator::quadrature })
    {
        generator.setStereoMode (mode);
        auto stereo = render (generator, 1000);
        for (int i = 0; i < 1000; ++i)
        {
            ASSERT_EQ (stereo.getSample (0, i), main.nextNoise()) << "mode " << mode << " sample " << i;
            ASSERT_EQ (stereo.getSample (1, i), second.nextNoise()) << "mode " << mode << " sample " << i;
        }
    }
}

TEST (TestSignalGenerator, NoiseStaysInsideFullScale)
{
    auto generator = preparedGenerator ({ TestSignalGenerator::whiteNoise, TestSignalGenerator::decorrelated });
    // 200000 draws per channel are enough that both extremes come within 0.001 of full scale.
    const auto noise = render (generator, 200000);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto range = noise.findMinMax (ch, 0, noise.getNumSamples());
        EXPECT_GE (range.getStart(), -1.0f);
        EXPECT_LT (range.getEnd(), 1.0f);
        EXPECT_LT (range.getStart(), -0.999f) << "the noise covers the full range";
        EXPECT_GT (range.getEnd(), 0.999f);
    }
}

TEST (TestSignalGenerator, PinkNoiseFallsThreeDecibelsPerOctave)
{
    struct SlopeCase
    {
        int type;
        double slope;
    };

    // -3.0103 is 10·log10(0.5), a halving of power per octave; white noise serves as the flat
    // control.
    for (const auto c : { SlopeCase { TestSignalGenerator::pinkNoise, -3.0103 }, SlopeCase { TestSignalGenerator::whiteNoise, 0.0 } })
    {
        // Left only, so channel 0 carries the noise being analysed.
        auto generator = preparedGenerator ({ c.type, TestSignalGenerator::leftOnly });
        const auto buffer = render (generator, 1 << 20);
        const std::vector<float> left (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());

        // ±0.2 dB per octave: the spread of an average of 256 periodograms; the filter itself is
        // within ±0.05 dB of the ideal slope over this range.
        EXPECT_NEAR (spectralSlopeDbPerOctave (left), c.slope, 0.2) << "type " << c.type;
    }
}

TEST (TestSignalGenerator, EveryStereoArrangementOfASine)
{
    constexpr float levelDb = -6.0f;
    constexpr double frequency = 1000.0;
    // -6 dB gives about 0.501; 1 kHz at 48 kHz advances about 0.1309 rad per sample.
    const auto amplitude = std::pow (10.0, levelDb / 20.0);
    const auto increment = twoPi * frequency / rate;

    // The decorrelated channel's oscillator starts at a phase drawn from its own generator.
    const auto decorrelatedStart = LibcGenerator (TestSignalGenerator::phaseSeed).nextUniform() * twoPi;

    struct ArrangementCase
    {
        int mode;
        std::function<double (int)> left, right;   // expected value of sample n
    };

    // Sample n sits at phase (n + 1)·increment.
    const auto sine = [=] (int n) { return amplitude * std::sin ((n + 1) * increment); };   // first sample is sin(inc)
    const auto zero = [] (int) { return 0.0; };

    // Quadrature lags by a quarter turn, so the right channel is -cos. Modes 6 and -1 are outside
    // the named set and expect silence on both channels.
    const ArrangementCase cases[] = {
        { TestSignalGenerator::mono, sine, sine },
        { TestSignalGenerator::antiPhase, sine, [=] (int n) { return -sine (n); } },
        { TestSignalGenerator::leftOnly, sine, zero },
        { TestSignalGenerator::rightOnly, zero, sine },
        { TestSignalGenerator::decorrelated, sine, [=] (int n) { return amplitude * std::sin (decorrelatedStart + (n + 1) * increment); } },
        { TestSignalGenerator::quadrature, sine, [=] (int n) { return amplitude * std::sin ((n + 1) * increment - pi / 2.0); } },
        { 6, zero, zero },
        { -1, zero, zero },
    };

    for (const auto& c : cases)
    {
        auto generator = preparedGenerator ({ TestSignalGenerator::sine, c.mode, (float) frequency, levelDb });
        // 4800 samples is 100 ms, that is 100 whole cycles at 1 kHz.
        const auto out = render (generator, 4800);

        // 1e-6: single-precision output of a double-precision oscillator.
        for (int n = 0; n < out.getNumSamples(); ++n)
        {
            ASSERT_NEAR (out.getSample (0, n), c.left (n), 1.0e-6) << "mode " << c.mode << " sample " << n;
            ASSERT_NEAR (out.getSample (1, n), c.right (n), 1.0e-6) << "mode " << c.mode << " sample " << n;
        }
    }
}

TEST (TestSignalGenerator, ResetDrawsANewDecorrelatedStartPhase)
{
    // Follows the decorrelated channel's phase draws: the first is consumed by prepare, and the
    // second is expected after reset.
    LibcGenerator phases (TestSignalGenerator::phaseSeed);
    phases.nextUniform();   // taken by prepare
    const auto secondStart = phases.nextUniform() * twoPi;

    auto generator = preparedGenerator ({ TestSignalGenerator::sine, TestSignalGenerator::decorrelated });
    render (generator, 1000);
    // After reset the main oscillator starts again from zero phase, and the decorrelated one
    // starts from the second draw.
    generator.reset();
    const auto out = render (generator, 100);

    const auto increment = twoPi * 1000.0 / rate;
    for (int n = 0; n < 100; ++n)
    {
        ASSERT_NEAR (out.getSample (0, n), std::sin ((n + 1) * increment), 1.0e-6) << "the main oscillator restarts";
        ASSERT_NEAR (out.getSample (1, n), std::sin (secondStart + (n + 1) * increment), 1.0e-6);
    }
}

TEST (TestSignalGenerator, FrequencyIsLimitedToTheAudibleRange)
{
    // 5 Hz is raised to 20 Hz, 30 kHz is lowered to 20 kHz, and 440 Hz passes unchanged.
    for (const auto& [requested, played] : { std::pair { 5.0f, 20.0 }, { 30000.0f, 20000.0 }, { 440.0f, 440.0 } })
    {
        auto generator = preparedGenerator ({ TestSignalGenerator::sine, TestSignalGenerator::mono, requested });
        const auto out = render (generator, 2000);
        for (int n = 0; n < out.getNumSamples(); ++n)
            ASSERT_NEAR (out.getSample (0, n), std::sin ((n + 1) * twoPi * played / rate), 1.0e-6) << requested << " Hz";
    }
}

TEST (TestSignalGenerator, PhaseWrapsForIncrementsBeyondAFullTurn)
{
    // At 7 kHz a 20 kHz tone advances 20/7 turns per sample.
    auto generator = preparedGenerator ({ TestSignalGenerator::sine, TestSignalGenerator::mono, 20000.0f }, 7000.0);
    juce::AudioBuffer<float> buffer (2, 512);

    // n counts samples across blocks: 200 blocks of 512 make 102400 samples.
    for (long long block = 0, n = 0; block < 200; ++block)
    {
        generator.render (buffer);
        // The stored phase must stay in [0, 2π) after every block, even though each step exceeds a
        // full turn.
        ASSERT_GE (generator.getPhase(), 0.0);
        ASSERT_LT (generator.getPhase(), twoPi) << "block " << block;

        for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
        {
            // Exact phase from integers: (n + 1) x 20/7 turns, fractional part only.
            const auto turns = (double) (((n + 1) * 20) % 7) / 7.0;
            ASSERT_NEAR (buffer.getSample (0, i), std::sin (twoPi * turns), 1.0e-6) << "sample " << n;
        }
    }
}

TEST (TestSignalGenerator, SweepRisesLinearlyFrom20HzTo20kHzAndStartsAgain)
{
    struct SweepCase
    {
        float rate;
        double effectiveRate;
    };

    // The effective rate is the expected value after limiting: 0.5 becomes 1, 100 becomes 60, and
    // 1 and 10 pass unchanged.
    for (const auto c : { SweepCase { 1.0f, 1.0 }, SweepCase { 0.5f, 1.0 }, SweepCase { 100.0f, 60.0 }, SweepCase { 10.0f, 10.0 } })
    {
        auto generator = preparedGenerator ({ TestSignalGenerator::sweep, TestSignalGenerator::quadrature, 1000.0f, 0.0f, c.rate });
        // 3.5 s is 168000 samples, so the rate-1 sweep wraps once.
        const auto samples = static_cast<int> (rate * 3.5);
        const auto out = render (generator, samples);

        // Quadrature gives L = sin(phase), R = -cos(phase): the phase, and from its steps the frequency.
        const auto phaseAt = [&] (int n) { return std::atan2 ((double) out.getSample (0, n), -(double) out.getSample (1, n)); };
        // The frequency rises 19980 Hz over 3/effectiveRate seconds: at rate 1 that is about
        // 0.13875 Hz per sample, reaching 20 kHz after 144000 samples.
        const auto step = 19980.0 / (3.0 * c.effectiveRate * rate);

        double lowest = 1.0e9, highest = 0.0;
        for (int n = 1; n < samples; ++n)
        {
            // The phase step is wrapped into [0, 2π); a step of 0.1309 rad measures as 1000 Hz.
            auto delta = phaseAt (n) - phaseAt (n - 1);
            if (delta < 0.0)
                delta += twoPi;
            const auto measured = delta * rate / twoPi;

            // At rate 10 the step is about 1.3875 Hz, so the frequency wraps back to 20 Hz every
            // 14400 samples.
            auto expected = 20.0 + (n + 1) * step;
            while (expected > 20000.0)
                expected -= 19980.0;

            // 0.05 Hz: the phase is read back from single-precision samples.
            ASSERT_NEAR (measured, expected, 0.05) << "rate " << c.rate << " sample " << n;
            lowest = std::min (lowest, measured);
            highest = std::max (highest, measured);
        }

        EXPECT_GE (lowest, 20.0 - 0.05);
        EXPECT_LE (highest, 20000.0 + 0.05);
        // Both the 1.0 and 0.5 requests run at rate 1, whose 3.5 s render covers a full rise and a
        // restart.
        if (c.effectiveRate == 1.0)
        {
            EXPECT_GT (highest, 19990.0) << "reaches 20 kHz within 3 s";
            EXPECT_LT (lowest, 30.0) << "starts again at 20 Hz";
        }
    }
}

TEST (TestSignalGenerator, SilentSettingsWriteZeros)
{
    // Covers silence in two modes, unknown type 7, levels of -100 and -120 dB, and unknown stereo
    // mode 9; each must write exact zeros.
    const Settings cases[] = {
        { TestSignalGenerator::silence, TestSignalGenerator::mono },
        { TestSignalGenerator::silence, TestSignalGenerator::decorrelated },
        { 7, TestSignalGenerator::mono },
        { TestSignalGenerator::sine, TestSignalGenerator::mono, 1000.0f, -100.0f },
        { TestSignalGenerator::whiteNoise, TestSignalGenerator::quadrature, 1000.0f, -120.0f },
        { TestSignalGenerator::pinkNoise, 9 },
    };

    for (const auto& c : cases)
    {
        auto generator = preparedGenerator (c);
        // A third channel checks that channels beyond stereo are cleared; the 0.5 prefill means a
        // zero proves every sample was written.
        const auto out = render (generator, 1000, 3);
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_EQ (out.getMagnitude (ch, 0, out.getNumSamples()), 0.0f)
                << "type " << c.type << " mode " << c.stereoMode << " level " << c.levelDb << " channel " << ch;
    }
}

TEST (TestSignalGenerator, ChannelCountsAndTheOffState)
{
    // A one-channel buffer receives only the left signal.
    {
        auto generator = preparedGenerator ({ TestSignalGenerator::sine, TestSignalGenerator::rightOnly });
        // rightOnly leaves a single channel silent, while mono fills it with the 0 dB sine, whose
        // peak is near 1.
        EXPECT_EQ (render (generator, 256, 1).getMagnitude (0, 0, 256), 0.0f);
        generator.setStereoMode (TestSignalGenerator::mono);
        EXPECT_NEAR (render (generator, 256, 1).getMagnitude (0, 0, 256), 1.0f, 1.0e-3f);
    }

    // Channels beyond the second are cleared.
    {
        auto generator = preparedGenerator ({ TestSignalGenerator::sine, TestSignalGenerator::mono });
        const auto out = render (generator, 256, 4);
        EXPECT_GT (out.getMagnitude (1, 0, 256), 0.9f);
        EXPECT_EQ (out.getMagnitude (2, 0, 256), 0.0f);
        EXPECT_EQ (out.getMagnitude (3, 0, 256), 0.0f);
    }

    // Off: the buffer is left alone and the oscillator does not advance.
    {
        auto generator = preparedGenerator ({ TestSignalGenerator::sine, TestSignalGenerator::mono });
        generator.setEnabled (false);
        const auto out = render (generator, 256);
        // The 0.5 prefill survives untouched.
        EXPECT_EQ (out.findMinMax (0, 0, 256), juce::Range<float> (0.5f, 0.5f));
        generator.setEnabled (true);
        // The first sample after re-enabling is sin(increment), as from a fresh start, so no phase
        // advanced while off.
        EXPECT_NEAR (render (generator, 1).getSample (0, 0), std::sin (twoPi * 1000.0 / rate), 1.0e-6);
    }
}

TEST (TestSignalGenerator, NonPositiveSampleRateRunsAt44100)
{
    for (const auto requested : { 0.0, -48000.0 })
    {
        TestSignalGenerator generator;
        generator.prepare (requested);
        // 0 and negative rates both fall back to 44100.
        EXPECT_EQ (generator.getSampleRate(), 44100.0);
    }
}

TEST (TestSignalGenerator, ProcessorReplacesTheMainInputWhileOn)
{
    using namespace ovelin::test;
    // 480 samples is 10 ms at 48 kHz.
    constexpr int blockSize = 480;

    OvelinAudioProcessor processor;
    RecordingSink sink;
    processor.addAudioSink (&sink);
    ASSERT_TRUE (prepareProcessor (processor, rate, blockSize));

    setPlain (processor, ParameterIds::testSignalType, (float) TestSignalGenerator::sine);
    setPlain (processor, ParameterIds::testSignalFreq, 1000.0f);
    setPlain (processor, ParameterIds::testSignalLevelDb, -20.0f);
    setPlain (processor, ParameterIds::testSignalStereoMode, (float) TestSignalGenerator::leftOnly);
    // Enable is set last, after type, frequency, level and stereo mode.
    setPlain (processor, ParameterIds::testSignalEnable, 1.0f);

    // The values as the parameters hold them after their ranges snapped them.
    const auto frequency = processor.parameters.getRawParameterValue (ParameterIds::testSignalFreq)->load();
    const auto level = processor.parameters.getRawParameterValue (ParameterIds::testSignalLevelDb)->load();
    const auto amplitude = std::pow (10.0, level / 20.0);
    const auto increment = twoPi * frequency / rate;

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // Input at ±0.75 on the two channels; after processBlock the sink block and the buffer must
    // both hold the test signal instead.
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.75f, blockSize);   // an input that must disappear
    juce::FloatVectorOperations::fill (buffer.getWritePointer (1), -0.75f, blockSize);
    processor.processBlock (buffer, midi);

    ASSERT_EQ (sink.lastBlockSamples, blockSize);
    for (int n = 0; n < blockSize; ++n)
    {
        ASSERT_NEAR (sink.lastBlock.getSample (0, n), amplitude * std::sin ((n + 1) * increment), 1.0e-6) << "views see the test signal";
        ASSERT_EQ (sink.lastBlock.getSample (1, n), 0.0f);
        ASSERT_EQ (buffer.getSample (0, n), sink.lastBlock.getSample (0, n)) << "and so does the output";
        ASSERT_EQ (buffer.getSample (1, n), 0.0f);
    }

    // A -20 dBFS sine in one channel reads 3.01 below its level.
    long long index = 0;
    juce::AudioBuffer<float> ignored (2, blockSize);
    // 400 blocks of 480 samples is 4 s, longer than the 3 s short-term window. The 440 Hz input at
    // 0.9 is replaced, so the reading reflects the test signal alone.
    runSineBlocks (processor, ignored, 400, 440.0, 0.9f, index);
    EXPECT_NEAR (processor.getShortTermLufs(), level - 3.01f, ebuTolerance);

    setPlain (processor, ParameterIds::testSignalEnable, 0.0f);
    // After one block with the generator off, the sink's right channel shows the 0.9 input again.
    runSineBlocks (processor, ignored, 1, 440.0, 0.9f, index);
    EXPECT_NEAR (sink.lastBlock.getMagnitude (1, 0, blockSize), 0.9f, 0.01f) << "off: the input passes again";

    processor.removeAudioSink (&sink);
}

TEST (TestSignalGenerator, InReferenceModeItAlsoReplacesTheSidechainCopy)
{
    using namespace ovelin::test;
    constexpr int blockSize = 256;

    OvelinAudioProcessor processor;
    RecordingSink sink;
    processor.addAudioSink (&sink);
    // The same sink records both the regular and the ghost blocks.
    processor.sinks.addGhostSink (&sink);
    ASSERT_TRUE (prepareProcessor (processor, rate, blockSize, true));
    setPlain (processor, ParameterIds::testSignalStereoMode, (float) TestSignalGenerator::antiPhase);
    setPlain (processor, ParameterIds::testSignalEnable, 1.0f);
    processor.referenceOverlay = true;

    // Main input at 0.1, sidechain at 0.2: neither may reach the views or the output.
    juce::AudioBuffer<float> buffer (4, blockSize);
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), ch < 2 ? 0.1f : 0.2f, blockSize);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    ASSERT_EQ (sink.lastGhostSamples, blockSize);
    for (int n = 0; n < blockSize; ++n)
    {
        const auto left = sink.lastBlock.getSample (0, n);
        ASSERT_EQ (sink.lastBlock.getSample (1, n), -left) << "anti-phase test signal, sample " << n;
        ASSERT_EQ (sink.lastGhost.getSample (0, n), left) << "the ghost views get the same block";
        ASSERT_EQ (buffer.getSample (0, n), left) << "and so does the output";
    }
    // A magnitude above 0.1 shows the left channel holds more than the main input's level.
    EXPECT_GT (sink.lastBlock.getMagnitude (0, 0, blockSize), 0.1f);

    processor.sinks.removeGhostSink (&sink);
    processor.removeAudioSink (&sink);
}
