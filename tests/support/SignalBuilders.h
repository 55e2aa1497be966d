#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace ovelin::test
{
/** amplitude × sin(2π f n / rate) into one channel, from sample 0. */
inline void writeSine (juce::AudioBuffer<float>& buffer, int channel, double frequency, double sampleRate, float amplitude)
{
    for (int n = 0; n < buffer.getNumSamples(); ++n)
        buffer.setSample (channel, n, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * n / sampleRate));
}

/** A buffer of the given shape with a sine in each channel, channel c at (c + 1) × baseFrequency. */
inline juce::AudioBuffer<float> makeSines (int channels, int samples, double baseFrequency, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int c = 0; c < channels; ++c)
        writeSine (buffer, c, baseFrequency * (c + 1), sampleRate, amplitude);
    return buffer;
}

/** Largest absolute difference between two channels' samples. */
inline float maxDifference (const float* a, const float* b, int numSamples)
{
    float worst = 0.0f;
    for (int i = 0; i < numSamples; ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

inline float gainFromDb (float db) { return std::pow (10.0f, db / 20.0f); }
} // namespace ovelin::test
