#include "ui/spectrum/RealFft.h"

#include "platform/Folders.h"
#include "support/TempHome.h"
#include "ui/spectrum/SpectrumAnalyzer.h"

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
    const auto wisdom = ovelin::test::makeScratchDir ("wisdom").getChildFile ("fftw-wisdom.txt");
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

// The plan file. Each case measures a size no other case of this process measures, so that
// its measurement really runs (and reads the file first).
namespace
{
juce::File planFileInTempHome()
{
    return juce::File (ovelin::test::tempHome()).getChildFile (".cache/Kestrune/Ovelin/fftw-wisdom.txt");
}

// The planner writes the file just after it published the plan: wait for it, giving up only
// far beyond what a loaded machine takes. What the test wrote there does not count, wisdom
// or not: only the planner's own file shows that it replaced it.
bool holdsWisdom (const juce::File& file, const juce::String& writtenByTheTest = {})
{
    for (int waited = 0; waited < 30000; waited += 10, juce::Thread::sleep (10))
        if (const auto text = file.loadFileAsString(); text.startsWith ("(fftw-") && text != writtenByTheTest)
            return true;
    return false;
}
} // namespace

TEST (RealFftPlanFile, TheSpectrumViewKeepsItInTheCacheFolderNeverInTheHomesTop)
{
    const auto expected = planFileInTempHome();
    expected.deleteFile();
    {
        SpectrumAnalyzer view;
        EXPECT_EQ (RealFft::getWisdomFile(), expected);
        EXPECT_EQ (RealFft::getWisdomFile(), Folders::getOvelinCacheFolder().getChildFile ("fftw-wisdom.txt"));
    }

    RealFft fft (6);
    fft.waitUntilTuned();
    EXPECT_TRUE (holdsWisdom (expected));
    EXPECT_FALSE (juce::File (ovelin::test::tempHome()).getChildFile ("Kestrune").exists());
    // Written in place of the old file, no temporary left beside it.
    EXPECT_EQ (expected.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
    RealFft::setWisdomFile ({});
}

// Garbage, a file of another FFTW build, an empty file: the import fails, the sizes are
// measured anew and the file is replaced by good wisdom.
TEST (RealFftPlanFile, ACorruptOrForeignFileIsIgnoredAndReplaced)
{
    const auto file = planFileInTempHome();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    struct Case { const char* content; int order; };
    const Case cases[] = {
        { "\x01\x02 not wisdom at all ((((", 5 },
        { "(fftw-3.3.10 fftw_wisdom #x3c273034 #x0 #x0 #x0\n  (fftw_codelet_r2cf_32 0 #x1040 #x1040 #x0 #x0 #x0 #x0)\n)\n", 9 },
        { "", 10 },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.replaceWithText (c.content));
        const auto written = file.loadFileAsString(); // with the line ends JUCE wrote
        RealFft::setWisdomFile (file);

        RealFft fft (c.order);
        const auto x = noise (1 << c.order, 7u);
        fft.waitUntilTuned();
        EXPECT_TRUE (fft.isTuned()) << c.order;
        EXPECT_LT (worstError (fft, x), 1.0e-5) << c.order;
        EXPECT_TRUE (holdsWisdom (file, written)) << c.order;
    }
    RealFft::setWisdomFile ({});
}

// A folder in the file's place (neither readable nor replaceable): measuring still works and
// nothing is disturbed.
TEST (RealFftPlanFile, AnUnusablePlaceIsHarmless)
{
    const auto place = planFileInTempHome().getSiblingFile ("blocked-wisdom");
    ASSERT_TRUE (place.createDirectory());
    RealFft::setWisdomFile (place);

    RealFft fft (4);
    const auto x = noise (1 << 4, 3u);
    fft.waitUntilTuned();
    EXPECT_TRUE (fft.isTuned());
    EXPECT_LT (worstError (fft, x), 1.0e-5);
    EXPECT_TRUE (place.isDirectory());
    RealFft::setWisdomFile ({});
}
