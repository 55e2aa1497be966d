#include "ui/spectrum/SpectrumAnalysisEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
constexpr double twoPi = 6.283185307179586;

std::vector<float> sine (int length, double frequency, double sampleRate, double amplitude = 1.0)
{
    std::vector<float> v ((size_t) length);

    for (int i = 0; i < length; ++i)
        v[(size_t) i] = (float) (amplitude * std::sin (twoPi * frequency * i / sampleRate));

    return v;
}

// The reference: a windowed DFT of one bin in double precision, written out directly from
// the definitions (periodic 4-term Blackman-Harris, one-sided amplitude, coherent gain).
double directLevelDb (const std::vector<float>& x, int bin)
{
    const int n = (int) x.size();
    double re = 0.0, im = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double phase = twoPi * i / n;
        const double w = 0.35875 - 0.48829 * std::cos (phase) + 0.14128 * std::cos (2 * phase) - 0.01168 * std::cos (3 * phase);
        re += x[(size_t) i] * w * std::cos (phase * bin);
        im -= x[(size_t) i] * w * std::sin (phase * bin);
    }

    return 20.0 * std::log10 (5.5749 / n * std::sqrt (re * re + im * im));
}

struct Frame
{
    std::vector<float> primary, secondary;
};

// One frame of left/right through the engine, starting from the floor.
Frame analyse (SpectrumAnalysisEngine& engine, const std::vector<float>& left, const std::vector<float>& right, int start = 0)
{
    Frame f { std::vector<float> ((size_t) engine.getNumBins(), engine.getFloorDb()),
              std::vector<float> ((size_t) engine.getNumBins(), engine.getFloorDb()) };
    engine.process (left, right, start, f.primary, f.secondary);
    return f;
}

SpectrumAnalysisEngine& quietEngine (SpectrumAnalysisEngine& engine, double sampleRate, int order)
{
    engine.setOrder (order, -140.0f);
    engine.setSampleRate (sampleRate);
    engine.setDecay (0.0f);
    engine.setChannelMode (SpectrumAnalysisEngine::leftRight);
    return engine;
}

// Mean level in dB over the bins of one octave around a centre, over several noise frames.
double meanOctaveLevelDb (const std::vector<std::vector<float>>& frames, double centreHz, double binWidth)
{
    const int lo = (int) std::ceil (centreHz / std::sqrt (2.0) / binWidth);
    const int hi = (int) std::floor (centreHz * std::sqrt (2.0) / binWidth);
    double sum = 0.0;
    int count = 0;

    for (const auto& levels : frames)
        for (int k = lo; k <= hi; ++k, ++count)
            sum += levels[(size_t) k];

    return sum / count;
}
} // namespace

TEST (SpectrumAnalysisEngine, BinCentredFullScaleSineReadsZeroDb)
{
    for (int order : { 8, 11, 13, 14 })
    {
        SpectrumAnalysisEngine engine;
        quietEngine (engine, 48000.0, order);
        const int n = engine.getFftSize();
        const int bin = n / 8 + 3;
        const auto x = sine (n, bin * 48000.0 / n, 48000.0);

        const auto frame = analyse (engine, x, std::vector<float> ((size_t) n, 0.0f));
        // 0.001 dB: 5.5749 rounds 2 / 0.35875 to five digits (2e-5 dB) plus float rounding.
        EXPECT_NEAR (frame.primary[(size_t) bin], 0.0, 0.001) << "N = " << n;
        EXPECT_NEAR (frame.primary[(size_t) bin], directLevelDb (x, bin), 0.001);
    }
}

TEST (SpectrumAnalysisEngine, OffCentreSineMatchesTheDirectTransform)
{
    SpectrumAnalysisEngine engine;
    quietEngine (engine, 48000.0, 13);
    const auto x = sine (8192, 1000.0, 48000.0);
    const auto frame = analyse (engine, x, std::vector<float> (8192, 0.0f));

    // 1 kHz lies at bin 170.67: the scalloping of the window around it, known values.
    const struct { int bin; double expectedDb; } table[] = { { 170, -1.472 }, { 171, -0.366 }, { 172, -6.022 } };

    for (const auto& row : table)
    {
        EXPECT_NEAR (directLevelDb (x, row.bin), row.expectedDb, 0.005) << "reference at bin " << row.bin;
        // 0.01 dB: single-precision transform against the double-precision reference.
        EXPECT_NEAR (frame.primary[(size_t) row.bin], row.expectedDb, 0.01) << "bin " << row.bin;
    }

    // Across the main lobe and into the first sidelobes the engine follows the reference;
    // 0.1 dB below -60 dB, where float rounding of the transform starts to show.
    for (int bin = 164; bin <= 178; ++bin)
    {
        const double reference = directLevelDb (x, bin);
        EXPECT_NEAR (frame.primary[(size_t) bin], reference, reference > -60.0 ? 0.01 : 0.1) << "bin " << bin;
    }
}

TEST (SpectrumAnalysisEngine, FrameIsReadCircularlyFromTheStartSlot)
{
    SpectrumAnalysisEngine engine;
    quietEngine (engine, 48000.0, 10);
    const auto x = sine (1024, 3000.0, 48000.0);
    std::vector<float> ring (1024);

    for (int i = 0; i < 1024; ++i)
        ring[(size_t) ((i + 700) % 1024)] = x[(size_t) i];

    const auto rotated = analyse (engine, ring, ring, 700);
    const auto straight = analyse (engine, x, x, 0);

    for (int bin : { 60, 64, 70 })
        EXPECT_NEAR (rotated.primary[(size_t) bin], straight.primary[(size_t) bin], 1e-3);
}

TEST (SpectrumAnalysisEngine, ChannelModesFormTheirCurves)
{
    SpectrumAnalysisEngine engine;
    quietEngine (engine, 48000.0, 12);
    const int bin = 100;
    const auto x = sine (4096, bin * 48000.0 / 4096, 48000.0);
    const std::vector<float> silence (4096, 0.0f);

    engine.setChannelMode (SpectrumAnalysisEngine::leftRight);
    auto f = analyse (engine, x, silence);
    EXPECT_NEAR (f.primary[bin], 0.0, 0.001);
    EXPECT_FLOAT_EQ (f.secondary[bin], -140.0f) << "undriven right channel reads the floor";

    engine.setChannelMode (SpectrumAnalysisEngine::midSide);
    f = analyse (engine, x, x);
    EXPECT_NEAR (f.primary[bin], 0.0, 0.001);
    EXPECT_FLOAT_EQ (f.secondary[bin], -140.0f) << "identical channels have no side";

    f = analyse (engine, x, silence);
    EXPECT_NEAR (f.primary[bin], -6.0206, 0.001) << "mid of a left-only sine is half of it";
    EXPECT_NEAR (f.secondary[bin], -6.0206, 0.001);

    engine.setChannelMode (SpectrumAnalysisEngine::monoSum);
    f = analyse (engine, x, x);
    EXPECT_NEAR (f.primary[bin], 0.0, 0.001);
    EXPECT_NEAR (f.secondary[bin], 0.0, 0.001);

    engine.setChannelMode (7);
    EXPECT_EQ (engine.getChannelMode(), SpectrumAnalysisEngine::midSide);
}

TEST (SpectrumAnalysisEngine, TonalTransientSplitMovesASteadySineIntoTheTonalCurve)
{
    SpectrumAnalysisEngine engine;
    quietEngine (engine, 48000.0, 12);
    engine.setChannelMode (SpectrumAnalysisEngine::tonalTransient);
    const int bin = 100;
    const auto x = sine (4096, bin * 48000.0 / 4096, 48000.0);
    Frame f { std::vector<float> (2049, -140.0f), std::vector<float> (2049, -140.0f) };

    for (int frame = 1; frame <= 40; ++frame)
    {
        engine.process (x, x, 0, f.primary, f.secondary);

        // The tonal estimate after k frames of a steady magnitude M is M (1 - 0.85^k).
        const double tonal = 1.0 - std::pow (0.85, frame);
        EXPECT_NEAR (f.secondary[bin], 20 * std::log10 (tonal), 0.01) << "frame " << frame;
        EXPECT_NEAR (f.primary[bin], 20 * std::log10 (1.0 - tonal), 0.01) << "frame " << frame;
    }
}

TEST (SpectrumAnalysisEngine, SilenceAndBrokenInputReadTheFloor)
{
    SpectrumAnalysisEngine engine;
    quietEngine (engine, 48000.0, 10);
    const std::vector<float> silence (1024, 0.0f);
    auto f = analyse (engine, silence, silence);

    for (float level : f.primary)
        ASSERT_FLOAT_EQ (level, -140.0f);

    // A NaN or infinite sample counts as silence; the rest of the frame still reads.
    auto x = sine (1024, 64 * 48000.0 / 1024, 48000.0);
    x[10] = std::numeric_limits<float>::quiet_NaN();
    x[500] = std::numeric_limits<float>::infinity();
    f = analyse (engine, x, silence);

    for (float level : f.primary)
        ASSERT_TRUE (std::isfinite (level));

    EXPECT_NEAR (f.primary[64], 0.0, 0.1);

    // A broken previous frame handed in becomes the floor before the ballistics use it.
    engine.setDecay (0.95f);
    std::vector<float> primary (513, std::numeric_limits<float>::quiet_NaN());
    std::vector<float> secondary (513, -std::numeric_limits<float>::infinity());
    engine.process (silence, silence, 0, primary, secondary);

    for (size_t i = 0; i < primary.size(); ++i)
    {
        ASSERT_FLOAT_EQ (primary[i], -140.0f);
        ASSERT_FLOAT_EQ (secondary[i], -140.0f);
    }
}

TEST (SpectrumAnalysisEngine, OutsideValuesAreClampedAndNaNIsIgnored)
{
    SpectrumAnalysisEngine engine;
    const float nan = std::numeric_limits<float>::quiet_NaN();

    engine.setOrder (3, -90.0f);
    EXPECT_EQ (engine.getFftSize(), 256);
    engine.setOrder (40, nan);
    EXPECT_EQ (engine.getFftSize(), 16384);
    EXPECT_EQ (engine.getNumBins(), 8193);
    EXPECT_FLOAT_EQ (engine.getFloorDb(), -90.0f) << "NaN floor keeps the current one";

    engine.setDecay (1.5f);
    EXPECT_FLOAT_EQ (engine.getDecay(), 1.0f);
    engine.setDecay (nan);
    EXPECT_FLOAT_EQ (engine.getDecay(), 1.0f);
    engine.setDecay (-std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ (engine.getDecay(), 0.0f);

    engine.setSlopeDb (12.0f);
    EXPECT_FLOAT_EQ (engine.getSlopeDb(), 9.0f);
    engine.setSlopeDb (nan);
    EXPECT_FLOAT_EQ (engine.getSlopeDb(), 9.0f);

    engine.setSampleRate (48000.0);
    for (double rate : { 0.0, -44100.0, (double) nan, std::numeric_limits<double>::infinity() })
    {
        engine.setSampleRate (rate);
        EXPECT_EQ (engine.getSampleRate(), 48000.0);
    }

    // A ring shorter than the frame is not read at all.
    std::vector<float> shortRing (100, 1.0f), primary (8193, -90.0f), secondary (8193, -90.0f);
    engine.process (shortRing, shortRing, 0, primary, secondary);
    EXPECT_EQ (primary, std::vector<float> (8193, -90.0f));
}

TEST (SpectrumAnalysisEngine, DecayBallistics)
{
    SpectrumAnalysisEngine engine;
    quietEngine (engine, 48000.0, 11);
    engine.setDecay (0.95f);
    const int bin = 50;
    const double f0 = bin * 48000.0 / 2048;
    const std::vector<float> silence (2048, 0.0f);
    Frame f { std::vector<float> (1025, -140.0f), std::vector<float> (1025, -140.0f) };

    // A rise of more than 0.5 dB jumps at once.
    const double amplitude = std::pow (10.0, -20.0 / 20.0);
    engine.process (sine (2048, f0, 48000.0, amplitude), silence, 0, f.primary, f.secondary);
    EXPECT_NEAR (f.primary[bin], -20.0, 0.001);

    engine.process (sine (2048, f0, 48000.0, amplitude * std::pow (10.0, 0.6 / 20.0)), silence, 0, f.primary, f.secondary);
    EXPECT_NEAR (f.primary[bin], -19.4, 0.001);

    // A rise of 0.4 dB is smoothed like a fall: 5 % of the way.
    engine.process (sine (2048, f0, 48000.0, amplitude * std::pow (10.0, 1.0 / 20.0)), silence, 0, f.primary, f.secondary);
    EXPECT_NEAR (f.primary[bin], -19.4 + 0.05 * 0.4, 0.001);

    // A fall to the floor moves 5 % of the remaining distance per frame.
    const double start = f.primary[bin];

    for (int frame = 1; frame <= 10; ++frame)
    {
        engine.process (silence, silence, 0, f.primary, f.secondary);
        const double expected = -140.0 + (start + 140.0) * std::pow (0.95, frame);
        EXPECT_NEAR (f.primary[bin], expected, 0.01) << "frame " << frame;
    }
}

TEST (SpectrumAnalysisEngine, SlopeTiltsAroundOneKilohertz)
{
    // At 64 kHz with N = 8192, 500 Hz, 1 kHz and 2 kHz fall on bins 64, 128 and 256.
    const double rate = 64000.0;
    const struct { int bin; double tiltDb; } table[] = { { 64, -3.0 }, { 128, 0.0 }, { 256, 3.0 }, { 1024, 9.0 } };

    for (const auto& row : table)
    {
        const auto x = sine (8192, row.bin * rate / 8192, rate, 0.01);
        const std::vector<float> silence (8192, 0.0f);

        SpectrumAnalysisEngine engine;
        quietEngine (engine, rate, 13);
        const double flat = analyse (engine, x, silence).primary[(size_t) row.bin];

        engine.setSlopeDb (3.0f);
        const double tilted = analyse (engine, x, silence).primary[(size_t) row.bin];
        EXPECT_NEAR (tilted - flat, row.tiltDb, 0.001) << "bin " << row.bin;
    }

    SpectrumAnalysisEngine engine;
    quietEngine (engine, rate, 13);
    engine.setSlopeDb (3.0f);
    EXPECT_FLOAT_EQ (engine.getSlopeGains()[0], 1.0f) << "DC is never tilted";
    EXPECT_FLOAT_EQ (engine.getSlopeGains()[128], 1.0f);
}

TEST (SpectrumAnalysisEngine, NoiseSlopes)
{
    // White noise is flat; pink noise falls 3 dB per octave, and a +3 dB tilt flattens it.
    const double rate = 48000.0;
    const int n = 8192;
    const double binWidth = rate / n;
    std::mt19937 rng (3);
    std::normal_distribution<float> gauss (0.0f, 0.1f);

    // Pink noise by Paul Kellet's refined filter (within 0.05 dB of -3 dB/octave above 10 Hz at 44.1 kHz).
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    auto pink = [&] (float white)
    {
        b0 = 0.99886 * b0 + white * 0.0555179;
        b1 = 0.99332 * b1 + white * 0.0750759;
        b2 = 0.96900 * b2 + white * 0.1538520;
        b3 = 0.86650 * b3 + white * 0.3104856;
        b4 = 0.55000 * b4 + white * 0.5329522;
        b5 = -0.7616 * b5 - white * 0.0168980;
        const double out = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
        b6 = white * 0.115926;
        return (float) (out * 0.11);
    };

    for (int i = 0; i < 20000; ++i)
        pink (gauss (rng)); // settle the filter

    struct Case { const char* name; bool pinkNoise; float slope; double expectedDropDb; };
    const Case cases[] = { { "white", false, 0.0f, 0.0 }, { "pink", true, 0.0f, -9.03 }, { "pink tilted", true, 3.0f, 0.0 } };

    for (const auto& c : cases)
    {
        SpectrumAnalysisEngine engine;
        quietEngine (engine, rate, 13);
        engine.setSlopeDb (c.slope);
        std::vector<std::vector<float>> frames;

        for (int frame = 0; frame < 24; ++frame)
        {
            std::vector<float> x ((size_t) n);

            for (auto& v : x)
                v = c.pinkNoise ? pink (gauss (rng)) : gauss (rng);

            frames.push_back (analyse (engine, x, x).primary);
        }

        // Three octaves from 500 Hz to 4 kHz. 0.6 dB: the spread of a mean over about
        // 24 x 60 bins of a chi-square level (5.6 dB each) and the pink filter's ripple.
        const double drop = meanOctaveLevelDb (frames, 4000.0, binWidth) - meanOctaveLevelDb (frames, 500.0, binWidth);
        EXPECT_NEAR (drop, c.expectedDropDb, 0.6) << c.name;
    }
}

TEST (OctaveSmoothingStrategy, AveragesTheBinsWithinTheBand)
{
    // One-third octave at 48 kHz, N = 8192: bin 100 (586 Hz) averages bins 89 to 112.
    OctaveSmoothingStrategy third (1.1224620f);
    std::vector<BinRange> ranges;
    third.computeBinRanges (4097, 48000.0, 8192, ranges);
    ASSERT_EQ (ranges.size(), 4097u);
    EXPECT_EQ (ranges[100].lo, 89);
    EXPECT_EQ (ranges[100].hi, 112);
    EXPECT_EQ (ranges[0].lo, 0);
    EXPECT_EQ (ranges[0].hi, 0);
    EXPECT_EQ (ranges[1].lo, 1) << "DC is never averaged in";
    EXPECT_EQ (ranges[4096].hi, 4096);

    // Every range holds exactly the bins within a factor `ratio` of the centre (direct count).
    for (const double ratio : { std::pow (2.0, 1.0 / 6), std::pow (2.0, 1.0 / 12), std::pow (2.0, 1.0 / 24) })
    {
        OctaveSmoothingStrategy strategy ((float) ratio);
        strategy.computeBinRanges (4097, 48000.0, 8192, ranges);

        for (int j : { 3, 17, 100, 555, 2000, 4000 })
        {
            EXPECT_EQ (ranges[(size_t) j].lo, std::max (1, (int) std::floor (j / ratio))) << "bin " << j;
            EXPECT_EQ (ranges[(size_t) j].hi, std::min (4096, (int) std::floor (j * ratio))) << "bin " << j;
        }
    }

    // The smoothed value is the plain mean of its range; bin 0 stays.
    std::vector<float> values (4097);

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = -60.0f + 20.0f * std::sin (0.05f * (float) i);

    const auto original = values;
    std::vector<float> prefix (4098), scratch (4097);
    third.computeBinRanges (4097, 48000.0, 8192, ranges);
    third.apply (values, ranges, prefix, scratch);

    EXPECT_EQ (values[0], original[0]);

    for (int j : { 1, 5, 100, 1000, 4096 })
    {
        double sum = 0.0;

        for (int i = ranges[(size_t) j].lo; i <= ranges[(size_t) j].hi; ++i)
            sum += original[(size_t) i];

        // 0.01 dB: single-precision running sums over up to 4097 values near -60.
        EXPECT_NEAR (values[(size_t) j], sum / (ranges[(size_t) j].hi - ranges[(size_t) j].lo + 1), 0.01) << "bin " << j;
    }
}

TEST (SpectrumAnalysisEngine, SmoothingModeSelection)
{
    SpectrumAnalysisEngine engine;
    engine.setSampleRate (48000.0);
    engine.setSmoothing (1);
    EXPECT_EQ (engine.getBinRanges()[100].lo, 89);

    engine.setSmoothing (7);
    EXPECT_EQ (engine.getSmoothingMode(), 7) << "the mode is stored";
    EXPECT_EQ (engine.getBinRanges()[100].lo, 89) << "the one-third octave strategy stays";

    engine.setSmoothing (3);
    EXPECT_EQ (engine.getBinRanges()[100].lo, (int) std::floor (100 / std::pow (2.0, 1.0 / 24)));
}
