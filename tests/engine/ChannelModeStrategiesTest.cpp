#include "engine/ChannelModeStrategies.h"
#include "support/SignalBuilders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ovelin::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int samples = 480;
// Float rounding of a sum and a halving: well below one part in a million of full scale.
constexpr float rounding = 1.0e-6f;

struct Flags
{
    bool primary;
    bool secondary;
};

/** Runs one strategy over the buffer with fresh ramps and envelopes. */
void run (IChannelModeStrategy& strategy, juce::AudioBuffer<float>& buffer, Flags flags)
{
    juce::SmoothedValue<float> primaryGain (flags.primary ? 1.0f : 0.0f);
    juce::SmoothedValue<float> secondaryGain (flags.secondary ? 1.0f : 0.0f);
    float fast = 0.0f, slow = 0.0f;
    juce::dsp::AudioBlock<float> block (buffer);
    strategy.process (juce::dsp::ProcessContextReplacing<float> (block), flags.primary, flags.secondary,
                      primaryGain, secondaryGain, 0.02f, 0.0003f, fast, slow);
}

/** A left-only 1 kHz sine of amplitude 0.8, right channel silent. */
juce::AudioBuffer<float> leftOnlySine()
{
    juce::AudioBuffer<float> buffer (2, samples);
    buffer.clear();
    writeSine (buffer, 0, 1000.0, rate, 0.8f);
    return buffer;
}
} // namespace

TEST (ChannelModeStrategies, FactoryMapsModesAndTreatsUnknownAsMidSide)
{
    const struct { int mode; const std::type_info& type; } cases[] = {
        { 0, typeid (MidSideStrategy) },        { 1, typeid (LRStereoStrategy) },
        { 2, typeid (TonalTransientStrategy) }, { 3, typeid (MonoSumStrategy) },
        { 7, typeid (MidSideStrategy) },        { -1, typeid (MidSideStrategy) },
    };
    for (const auto& c : cases)
    {
        auto strategy = makeChannelModeStrategy (c.mode);
        EXPECT_EQ (typeid (*strategy), c.type) << "mode " << c.mode;
    }
}

// Each case: a strategy, the output flags, and the expected left/right as a function of the
// input left sample x (the right input is silent), worked out by hand from mid = x/2, side = x/2.
TEST (ChannelModeStrategies, LeftOnlySineGivesTheExpectedComponents)
{
    struct Case
    {
        const char* name;
        int mode;
        Flags flags;
        float leftFactor;
        float rightFactor;
    };
    const Case cases[] = {
        { "M/S both on: unchanged", 0, { true, true }, 1.0f, 0.0f },
        { "M/S mid only: L = R = (L+R)/2", 0, { true, false }, 0.5f, 0.5f },
        { "M/S side only: L = side, R = -side", 0, { false, true }, 0.5f, -0.5f },
        { "M/S both off: silence", 0, { false, false }, 0.0f, 0.0f },
        { "L/R left off", 1, { false, true }, 0.0f, 0.0f },
        { "L/R right off", 1, { true, false }, 1.0f, 0.0f },
        { "mono sum primary on, secondary off: unchanged", 3, { true, false }, 1.0f, 0.0f },
        { "mono sum primary off: silence", 3, { false, true }, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        auto input = leftOnlySine();
        auto buffer = input;
        auto strategy = makeChannelModeStrategy (c.mode);
        run (*strategy, buffer, c.flags);

        for (int n = 0; n < samples; ++n)
        {
            const float x = input.getSample (0, n);
            ASSERT_NEAR (buffer.getSample (0, n), c.leftFactor * x, rounding) << c.name << " sample " << n;
            ASSERT_NEAR (buffer.getSample (1, n), c.rightFactor * x, rounding) << c.name << " sample " << n;
        }
    }
}

TEST (ChannelModeStrategies, LeftRightOffSilencesOnlyItsChannelAndSidechainIsLeftAlone)
{
    auto input = makeSines (4, samples, 500.0, rate, 0.5f);
    auto buffer = input;
    LRStereoStrategy strategy;
    run (strategy, buffer, { false, true });

    EXPECT_EQ (buffer.getMagnitude (0, 0, samples), 0.0f);
    for (int ch = 1; ch < 4; ++ch)
        EXPECT_EQ (maxDifference (buffer.getReadPointer (ch), input.getReadPointer (ch), samples), 0.0f) << ch;
}

TEST (ChannelModeStrategies, MonoSumWithPrimaryOffClearsEveryChannel)
{
    auto buffer = makeSines (4, samples, 500.0, rate, 0.5f);
    MonoSumStrategy strategy;
    run (strategy, buffer, { false, true });
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_EQ (buffer.getMagnitude (ch, 0, samples), 0.0f) << ch;
}

TEST (ChannelModeStrategies, OneChannelBlockPassesEveryStrategyButMonoSumWithPrimaryOff)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        for (const bool primary : { true, false })
        {
            auto input = makeSines (1, samples, 700.0, rate, 0.5f);
            auto buffer = input;
            auto strategy = makeChannelModeStrategy (mode);
            run (*strategy, buffer, { primary, false });

            const bool silenced = mode == 3 && ! primary;
            const float expectedPeak = silenced ? 0.0f : input.getMagnitude (0, 0, samples);
            EXPECT_EQ (buffer.getMagnitude (0, 0, samples), expectedPeak) << "mode " << mode << " primary " << primary;
        }
    }
}

// A step from silence to a steady level: the gain is the transient share t computed from the
// two one-pole envelopes in closed form, 1 - (1 - c)^n each, so t starts near 1 and decays.
TEST (ChannelModeStrategies, TonalTransientStepFollowsTheEnvelopeShare)
{
    constexpr float fastCoefficient = 0.02f;
    constexpr float slowCoefficient = 0.0003f;
    constexpr int length = 4800;

    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    for (int n = 0; n < length; ++n)
    {
        buffer.setSample (0, n, 0.5f);
        buffer.setSample (1, n, 0.5f);
    }

    TonalTransientStrategy strategy;
    juce::SmoothedValue<float> primaryGain (1.0f), secondaryGain (0.0f);
    float fast = 0.0f, slow = 0.0f;
    juce::dsp::AudioBlock<float> block (buffer);
    strategy.process (juce::dsp::ProcessContextReplacing<float> (block), true, false, primaryGain, secondaryGain,
                      fastCoefficient, slowCoefficient, fast, slow);

    for (const int n : { 0, 10, 100, 1000, length - 1 })
    {
        const double f = 0.5 * (1.0 - std::pow (1.0 - fastCoefficient, n + 1));
        const double s = 0.5 * (1.0 - std::pow (1.0 - slowCoefficient, n + 1));
        const double share = (f - s) / f;
        // The strategy runs the recursion in single precision: allow 1e-4 of drift over 4800 steps.
        EXPECT_NEAR (buffer.getSample (0, n), 0.5 * share, 1.0e-4) << "sample " << n;
    }
    EXPECT_GT (buffer.getSample (0, 0), 0.49f);      // at the step everything is transient
    EXPECT_LT (buffer.getSample (0, length - 1), 0.5f * 0.5f); // later the tonal part dominates
}

TEST (ChannelModeStrategies, TonalTransientOnSilenceFollowsTheTonalGain)
{
    TonalTransientStrategy strategy;
    juce::AudioBuffer<float> buffer (2, samples);
    buffer.clear();
    juce::SmoothedValue<float> primaryGain (1.0f), secondaryGain (1.0f);
    float fast = std::numeric_limits<float>::quiet_NaN(), slow = 0.0f;
    juce::dsp::AudioBlock<float> block (buffer);
    strategy.process (juce::dsp::ProcessContextReplacing<float> (block), true, true, primaryGain, secondaryGain,
                      0.02f, 0.0003f, fast, slow);

    EXPECT_EQ (fast, 0.0f); // a non-finite envelope starts again from zero
    EXPECT_EQ (slow, 0.0f);
    EXPECT_EQ (buffer.getMagnitude (0, samples), 0.0f);
}
