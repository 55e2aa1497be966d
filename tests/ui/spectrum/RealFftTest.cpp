#include "ui/spectrum/RealFft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace
{
std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> v ((size_t) n);

    for (auto& x : v)
        x = uniform (rng);

    return v;
}

// The transform of x as the definition gives it, in double precision.
std::complex<double> directDft (const std::vector<float>& x, int k)
{
    const double n = (double) x.size();
    std::complex<double> sum;

    for (size_t i = 0; i < x.size(); ++i)
        sum += (double) x[i] * std::polar (1.0, -2.0 * 3.141592653589793 * (double) k * (double) i / n);

    return sum;
}

// Largest deviation of the transform's bins from the direct DFT, relative to the largest bin.
double worstError (RealFft& fft, const std::vector<float>& x)
{
    std::copy (x.begin(), x.end(), fft.input());
    fft.perform();
    double worst = 0.0, largest = 0.0;

    for (int k = 0; k <= fft.getSize() / 2; ++k)
    {
        const auto expected = directDft (x, k);
        const auto got = std::complex<double> (fft.output()[k]);
        worst = std::max (worst, std::abs (got - expected));
        largest = std::max (largest, std::abs (expected));
    }

    return worst / largest;
}
} // namespace

// Single precision over a few thousand points: errors of a few 1e-7 of full scale, well
// within 1e-5.
TEST (RealFft, MatchesTheDirectDftOnEstimatedAndOnMeasuredPlans)
{
    const auto wisdom = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("ovelin-fftw-wisdom.txt");
    wisdom.deleteFile();
    RealFft::setWisdomFile (wisdom);

    for (const int order : { 8, 11 })
    {
        RealFft fft (order);
        const auto x = noise (1 << order, (unsigned) order);
        EXPECT_LT (worstError (fft, x), 1.0e-5) << "order " << order << ", first plan";

        fft.waitUntilTuned();
        EXPECT_TRUE (fft.isTuned());
        EXPECT_LT (worstError (fft, x), 1.0e-5) << "order " << order << ", measured plan";
    }

    // The measurements are kept for the next run.
    EXPECT_TRUE (wisdom.existsAsFile());
    RealFft::setWisdomFile ({});
    wisdom.deleteFile();
}

TEST (RealFft, SizesOutsideTheRangeAreLimited)
{
    EXPECT_EQ (RealFft (0).getSize(), 1 << RealFft::minOrder);
    EXPECT_EQ (RealFft (40).getSize(), 1 << RealFft::maxOrder);
}
