#include "ui/views/ReassignmentAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr float floorDb = -100.0f;

/** The analysed frame as the view's history rings hold it: start 0 of rings of length N
    makes the frame ring[0..N-1]. */
struct Rings
{
    std::vector<float> left, right;
};

Rings toneRings (int n, double frequency, double rate, double amplitude, double phase = 0.3, bool inLeft = true, bool inRight = true)
{
    Rings rings { std::vector<float> ((size_t) n, 0.0f), std::vector<float> ((size_t) n, 0.0f) };

    for (int i = 0; i < n; ++i)
    {
        const auto v = (float) (amplitude * std::sin (2.0 * pi * frequency * i / rate + phase));
        rings.left[(size_t) i] = inLeft ? v : 0.0f;
        rings.right[(size_t) i] = inRight ? v : 0.0f;
    }

    return rings;
}

FrequencyAxis logAxis()
{
    FrequencyAxis axis;
    axis.setFrequencyRange (20.0f, 20000.0f);
    axis.scale = FrequencyAxis::logarithmic;
    return axis;
}

/** The column a frequency lands on, from the axis definition (logarithmic, 20 Hz to 20 kHz). */
int columnOf (double frequency, int width)
{
    return (int) std::floor (std::log2 (frequency / 20.0) / std::log2 (1000.0) * width + 0.5);
}

/** The Blackman-Harris window as a function of a continuous sample index. */
double window (double n, int size)
{
    const double a = 2.0 * pi * n / size;
    return 0.35875 - 0.48829 * std::cos (a) + 0.14128 * std::cos (2.0 * a) - 0.01168 * std::cos (3.0 * a);
}

/** Reassigned frequency of bin k by a direct DFT in double precision, with the window's
    derivative taken numerically (central difference), independent of the code under test. */
double directReassignedFrequency (const std::vector<float>& frame, int k, double rate)
{
    const int size = (int) frame.size();
    constexpr double step = 1.0e-4;
    std::complex<double> xh, xdh;

    for (int n = 0; n < size; ++n)
    {
        const double dh = (window (n + step, size) - window (n - step, size)) / (2.0 * step);
        const auto kernel = std::polar (1.0, -2.0 * pi * k * n / size);
        xh += (double) frame[(size_t) n] * window (n, size) * kernel;
        xdh += (double) frame[(size_t) n] * dh * kernel;
    }

    return k * rate / size - rate / (2.0 * pi) * (xdh * std::conj (xh)).imag() / std::norm (xh);
}
} // namespace

TEST (ReassignmentAnalysis, TonesReassignToTheirFrequencyAsADirectComputationDoes)
{
    constexpr double rate = 48000.0;
    constexpr int order = 9; // N = 512: 93.75 Hz bins
    constexpr int size = 1 << order;
    constexpr double toleranceHz = 0.01;

    ReassignmentAnalyzer analyzer;
    analyzer.prepare (order, rate, floorDb);
    std::vector<float> columns;

    for (double tone : { 1000.0, 1234.5, 5000.3 })
    {
        const auto rings = toneRings (size, tone, rate, 0.5);
        analyzer.analyseFrame (rings.left, rings.right, 0, 0, 1000, logAxis(), columns);

        const int peak = (int) std::round (tone * size / rate);

        for (int k = peak - 1; k <= peak + 1; ++k)
        {
            const double direct = directReassignedFrequency (rings.left, k, rate);
            EXPECT_NEAR (direct, tone, toleranceHz) << "the direct computation itself, tone " << tone << ", bin " << k;
            EXPECT_NEAR (analyzer.getBinFrequencies()[(size_t) k], direct, toleranceHz) << "tone " << tone << ", bin " << k;
        }
    }
}

TEST (ReassignmentAnalysis, FullScaleSineOnABinCentreReadsZeroDb)
{
    constexpr double rate = 48000.0;
    constexpr int width = 1000;

    for (int order : { 9, 12, 13 })
    {
        const int size = 1 << order;
        const double tone = 64.0 * rate / size * (order == 9 ? 1.0 : 4.0); // a bin centre
        ReassignmentAnalyzer analyzer;
        analyzer.prepare (order, rate, floorDb);
        const auto rings = toneRings (size, tone, rate, 1.0);
        std::vector<float> columns;
        analyzer.analyseFrame (rings.left, rings.right, 0, 0, width, logAxis(), columns);

        ASSERT_EQ ((int) columns.size(), width);
        EXPECT_NEAR (columns[(size_t) columnOf (tone, width)], 0.0f, 0.01f) << "order " << order << ", " << tone << " Hz";
    }
}

TEST (ReassignmentAnalysis, BinsWithin12DbOfTheFloorAreDropped)
{
    constexpr double rate = 48000.0;
    constexpr int order = 12;
    constexpr int size = 1 << order;
    constexpr int width = 800;
    const double tone = 256.0 * rate / size; // 3000 Hz, a bin centre

    struct Case { float levelDb; float expectedDb; };

    for (auto c : { Case { -90.0f, floorDb }, Case { -80.0f, -80.0f } })
    {
        ReassignmentAnalyzer analyzer;
        analyzer.prepare (order, rate, floorDb);
        const auto rings = toneRings (size, tone, rate, std::pow (10.0, c.levelDb / 20.0));
        std::vector<float> columns;
        analyzer.analyseFrame (rings.left, rings.right, 0, 0, width, logAxis(), columns);

        EXPECT_NEAR (columns[(size_t) columnOf (tone, width)], c.expectedDb, 0.01f) << c.levelDb << " dB";

        for (int x = 0; x < width; ++x)
        {
            if (x != columnOf (tone, width))
            {
                ASSERT_EQ (columns[(size_t) x], floorDb) << c.levelDb << " dB, column " << x;
            }
        }
    }
}

TEST (ReassignmentAnalysis, SteadyToneBetweenBinsIsALineNotAMainLobe)
{
    constexpr double rate = 48000.0;
    constexpr int order = 12;
    constexpr int width = 1000;
    constexpr double tone = 1234.5;

    ReassignmentAnalyzer analyzer;
    analyzer.prepare (order, rate, floorDb);
    const auto rings = toneRings (1 << order, tone, rate, 0.5);
    std::vector<float> columns;
    analyzer.analyseFrame (rings.left, rings.right, 0, 0, width, logAxis(), columns);

    // The main lobe spans 8 bins (94 Hz, about 11 columns here); reassigned, its bins land
    // on the tone's own column or the next.
    std::vector<int> reached;

    for (int x = 0; x < width; ++x)
        if (columns[(size_t) x] > floorDb)
            reached.push_back (x);

    ASSERT_FALSE (reached.empty());
    EXPECT_LE (reached.size(), 2u);
    EXPECT_LE (std::abs (reached.front() - columnOf (tone, width)), 1);

    // Its level is the strongest bin's: the true level less at most the window's scalloping loss.
    const float strongest = *std::max_element (columns.begin(), columns.end());
    EXPECT_LE (strongest, -6.02f + 0.01f);
    EXPECT_GE (strongest, -6.02f - 0.9f);
}

TEST (ReassignmentAnalysis, ChannelsRangeAndBrokenInputLeaveTheFloor)
{
    constexpr double rate = 48000.0;
    constexpr int order = 11;
    constexpr int size = 1 << order;
    constexpr int width = 500;
    const double binCentre = 128.0 * rate / size; // 3000 Hz

    struct Case
    {
        const char* name;
        Rings rings;
        int channelMode;
        double tone;
        float expectedDb; // at the tone's column; every other column stays at the floor
    };

    auto broken = toneRings (size, binCentre, rate, 1.0);
    broken.left[10] = std::numeric_limits<float>::quiet_NaN();
    broken.right[20] = std::numeric_limits<float>::infinity();

    const Case cases[] {
        { "silence", toneRings (size, binCentre, rate, 0.0), 0, binCentre, floorDb },
        { "above the axis", toneRings (size, 21000.0, rate, 1.0), 0, 21000.0, floorDb },
        { "mid of a tone in R only", toneRings (size, binCentre, rate, 1.0, 0.3, false, true), 0, binCentre, -6.0206f },
        { "mono sum of a tone in R only", toneRings (size, binCentre, rate, 1.0, 0.3, false, true), 3, binCentre, -6.0206f },
        { "left channel of a tone in R only", toneRings (size, binCentre, rate, 1.0, 0.3, false, true), 1, binCentre, floorDb },
        { "left channel of a tone in L only", toneRings (size, binCentre, rate, 1.0, 0.3, true, false), 1, binCentre, 0.0f },
    };

    ReassignmentAnalyzer analyzer;
    analyzer.prepare (order, rate, floorDb);
    std::vector<float> columns;

    for (const auto& c : cases)
    {
        analyzer.analyseFrame (c.rings.left, c.rings.right, 0, c.channelMode, width, logAxis(), columns);
        const int toneColumn = c.tone < 20000.0 ? columnOf (c.tone, width) : -1;

        for (int x = 0; x < width; ++x)
        {
            const float expected = x == toneColumn ? c.expectedDb : floorDb;
            ASSERT_NEAR (columns[(size_t) x], expected, 0.01f) << c.name << ", column " << x;
        }
    }

    // Samples that are not numbers count as silence: the tone is still read, nothing breaks.
    analyzer.analyseFrame (broken.left, broken.right, 0, 0, width, logAxis(), columns);

    for (float db : columns)
        ASSERT_TRUE (std::isfinite (db));

    EXPECT_GT (columns[(size_t) columnOf (binCentre, width)], -1.0f);

    // Rings shorter than the frame, or no width: only the floor, no access outside.
    std::vector<float> shortRing ((size_t) size / 2, 1.0f);
    analyzer.analyseFrame (shortRing, shortRing, 0, 0, width, logAxis(), columns);
    EXPECT_EQ (columns, std::vector<float> ((size_t) width, floorDb));
    analyzer.analyseFrame (broken.left, broken.right, 5, 0, 0, logAxis(), columns);
    EXPECT_TRUE (columns.empty());
}

TEST (ReassignmentAnalysis, WindowDerivativeMatchesTheWindowsSlope)
{
    ReassignmentAnalyzer analyzer;
    analyzer.prepare (9, 48000.0, floorDb);
    const int size = analyzer.getSize();

    for (int n = 0; n < size; n += 7)
    {
        EXPECT_NEAR (analyzer.getWindow()[(size_t) n], window (n, size), 1e-6) << n;
        const double slope = (window (n + 1.0e-4, size) - window (n - 1.0e-4, size)) / 2.0e-4;
        EXPECT_NEAR (analyzer.getDerivativeWindow()[(size_t) n], slope, 1e-7) << n;
    }
}

TEST (ReassignmentAnalysis, ReadsTheNewestFrameBeforeTheWritePosition)
{
    // A tone that starts in the middle of a ring twice the frame long: the frame before the
    // write position holds only the tone, the older half only silence.
    constexpr double rate = 48000.0;
    constexpr int order = 11;
    constexpr int size = 1 << order;
    constexpr int width = 600;
    const double tone = 128.0 * rate / size;

    const auto linear = toneRings (size, tone, rate, 1.0);
    std::vector<float> reference;
    ReassignmentAnalyzer analyzer;
    analyzer.prepare (order, rate, floorDb);
    analyzer.analyseFrame (linear.left, linear.right, 0, 0, width, logAxis(), reference);

    for (int writePosition : { 0, 1, 700, size, 2 * size - 1 })
    {
        std::vector<float> ring ((size_t) (2 * size), 0.0f);

        for (int i = 0; i < size; ++i) // the frame's sample i sits i slots after the write position minus N
            ring[(size_t) ((writePosition - size + i + 2 * size) % (2 * size))] = linear.left[(size_t) i];

        std::vector<float> columns;
        analyzer.analyseFrame (ring, ring, writePosition, 0, width, logAxis(), columns);
        EXPECT_EQ (columns, reference) << "write position " << writePosition;
    }
}
