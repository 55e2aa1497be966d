/*
 * Generates test signals one sample at a time and writes them over the first two channels of an
 * audio buffer. For each sample, render draws a raw value from the chosen source: a
 * phase-accumulating sine, a sine whose frequency climbs and wraps, or noise from a 48-bit linear
 * congruential generator, optionally passed through a pink filter. The stereo mode then places
 * that value in the left and right outputs. A second oscillator, noise state and pink filter feed
 * the right channel in the decorrelated and quadrature modes. A third generator state gives the
 * second oscillator a fresh random starting phase on every restart.
 */
#include "engine/TestSignalGenerator.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double quarterTurn = juce::MathConstants<double>::halfPi;

constexpr uint64_t lcgMultiplier = 0x5DEECE66DULL;
constexpr uint64_t lcgIncrement = 11;
constexpr uint64_t lcgMask = (uint64_t (1) << 48) - 1;
constexpr float largestNoiseDraw = 0.9999999f;   // keeps the rounded draw below 1, so noise stays below +1

/** Advances a phase and brings it back into [0, 2 pi), however large the increment. */
void advancePhase (double& phase, double increment) noexcept
{
    phase += increment;

    if (phase >= twoPi)
    {
        phase -= twoPi;

        // Increments beyond a full turn (very low sample rates) need more than one turn removed.
        if (phase >= twoPi)
            phase = std::fmod (phase, twoPi);
    }
}

// The state advances whether or not the sample is filtered, so switching between white and pink
// continues the same sequence.
float pinkOrWhite (bool pink, PinkNoiseFilter& filter, uint64_t& state) noexcept
{
    const auto white = TestSignalGenerator::nextNoise (state);
    return pink ? filter.process (white) : white;
}
} // namespace

float PinkNoiseFilter::process (float white) noexcept
{
    // Six one-pole terms share the same white input; b5's negative coefficient makes its term
    // alternate in sign from sample to sample.
    b0 = 0.99886f * b0 + white * 0.0555179f;
    b1 = 0.99332f * b1 + white * 0.0750759f;
    b2 = 0.96900f * b2 + white * 0.1538520f;
    b3 = 0.86650f * b3 + white * 0.3104856f;
    b4 = 0.55000f * b4 + white * 0.5329522f;
    b5 = -0.7616f * b5 - white * 0.0168980f;
    const auto out = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362f) * 0.11f;
    // b6 is set after the sum, so each output uses the previous call's white share.
    b6 = white * 0.115926f;
    return out;
}

double TestSignalGenerator::nextUniform (uint64_t& state) noexcept
{
    // The 64-bit product may wrap, but masking to 48 bits still gives the exact value modulo 2^48.
    state = (state * lcgMultiplier + lcgIncrement) & lcgMask;
    // Bits 16 to 47 form a 32-bit integer, and scaling by 2^-32 maps it into [0, 1); 0xFFFFFFFF
    // gives about 0.99999999977.
    return static_cast<double> (static_cast<uint32_t> (state >> 16)) * 0x1p-32;
}

float TestSignalGenerator::nextNoise (uint64_t& state) noexcept
{
    const auto u = static_cast<float> (nextUniform (state));
    // A draw of 0.99999999977 rounds to 1.0f as a float; the cap brings it down to 0.9999999,
    // giving about 0.9999998.
    return std::min (u, largestNoiseDraw) * 2.0f - 1.0f;
}

void TestSignalGenerator::prepare (double newSampleRate) noexcept
{
    // A zero or negative rate would make every phase increment infinite or negative.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    restart();
}

void TestSignalGenerator::reset() noexcept
{
    restart();
}

void TestSignalGenerator::restart() noexcept
{
    phase = 0.0;
    secondPhase = nextUniform (phaseState) * twoPi;
    // Each restart starts the sweep at its lowest frequency.
    sweepFrequency = minFrequency;
    pinkLeft.clear();
    pinkRight.clear();
}

void TestSignalGenerator::render (juce::AudioBuffer<float>& mainInput) noexcept
{
    const auto numChannels = mainInput.getNumChannels();
    const auto numSamples = mainInput.getNumSamples();

    // While the generator is off, the buffer keeps its input unchanged.
    if (! enabled || numChannels <= 0 || numSamples <= 0)
        return;

    // The gain is 10^(dB/20), so -18 dB gives about 0.126; at -100 dB and below it is exactly
    // zero.
    const auto amplitude = levelDb > silentLevelDb ? std::pow (10.0f, levelDb * 0.05f) : 0.0f;
    // At 1000 Hz and a 48000 Hz rate, the phase advances 2π/48 ≈ 0.131 radians per sample.
    const auto increment = static_cast<double> (juce::jlimit (minFrequency, maxFrequency, frequency)) * twoPi / sampleRate;
    const auto sweepSpan = static_cast<double> (maxFrequency - minFrequency);
    // The sweep rises linearly and takes rate × 3 seconds to cover its range; at rate 10 and 48000
    // Hz, each sample adds 19980 / 1440000 ≈ 0.0139 Hz.
    const auto sweepStep = sweepSpan / (static_cast<double> (juce::jlimit (minSweepRate, maxSweepRate, sweepRate))
                                        * sweepSecondsPerRate * sampleRate);

    const auto needsSecond = stereoMode == decorrelated || stereoMode == quadrature;

    auto* left = mainInput.getWritePointer (0);
    auto* right = numChannels > 1 ? mainInput.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        float l = 0.0f, r = 0.0f;

        // Type values outside the handled cases, silence included, reach default and leave both
        // samples at zero.
        switch (type)
        {
            case sine:
            case sweep:
            {
                auto inc = increment;

                if (type == sweep)
                {
                    sweepFrequency += sweepStep;
                    // Past 20000 Hz the frequency drops back by the full span to near 20 Hz; a
                    // value below 20, such as the initial 0, is lifted by the span.
                    while (sweepFrequency > maxFrequency)
                        sweepFrequency -= sweepSpan;
                    while (sweepFrequency < minFrequency)
                        sweepFrequency += sweepSpan;
                    inc = sweepFrequency * twoPi / sampleRate;
                }

                advancePhase (phase, inc);
                l = static_cast<float> (std::sin (phase));

                if (stereoMode == quadrature)
                {
                    // sin(phase − π/2) equals −cos(phase), so the right channel lags the left by a
                    // quarter cycle.
                    r = static_cast<float> (std::sin (phase - quarterTurn));
                }
                else if (stereoMode == decorrelated)
                {
                    // Both oscillators advance by the same increment, so the offset between them
                    // stays fixed until the next restart.
                    advancePhase (secondPhase, inc);
                    r = static_cast<float> (std::sin (secondPhase));
                }
                break;
            }

            case whiteNoise:
            case pinkNoise:
                // The right channel's noise state and filter advance only in decorrelated and
                // quadrature modes.
                l = pinkOrWhite (type == pinkNoise, pinkLeft, noiseState);
                if (needsSecond)
                    r = pinkOrWhite (type == pinkNoise, pinkRight, secondNoiseState);
                break;

            default:
                break;
        }

        float outL = 0.0f, outR = 0.0f;

        switch (stereoMode)
        {
            case mono:          outL = amplitude * l; outR = outL;          break;
            case antiPhase:     outL = amplitude * l; outR = -outL;         break;
            // In the one-sided modes the silent channel is written as zero; its input is not kept.
            case leftOnly:      outL = amplitude * l;                       break;
            case rightOnly:     outR = amplitude * l;                       break;
            case decorrelated:
            case quadrature:    outL = amplitude * l; outR = amplitude * r; break;
            default:                                                        break;
        }

        left[i] = outL;
        if (right != nullptr)
            right[i] = outR;
    }

    // Channels beyond the first two are cleared, so no input remains under the test signal.
    for (int channel = 2; channel < numChannels; ++channel)
        mainInput.clear (channel, 0, numSamples);
}
