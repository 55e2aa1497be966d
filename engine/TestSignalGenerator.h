#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** Paul Kellet's refined pink-noise filter: white noise in, about -3 dB per octave out. */
struct PinkNoiseFilter
{
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f, b5 = 0.0f, b6 = 0.0f;

    /** One sample of pink noise from one sample of white noise. */
    float process (float white) noexcept;
    void clear() noexcept { *this = {}; }
};

/**
    The processor's test-signal generator: sine, sweep, white noise, pink noise or silence, in one of
    six stereo arrangements, written over the main input so that views and meters can be checked
    against known values.

    Noise comes from the 48-bit linear congruential generator of POSIX drand48 (multiplier
    0x5DEECE66D, increment 11), so the sequence is fixed from construction and independent of the
    platform's random functions.

    Threads:
    - Audio thread: the setters (the processor copies its parameter values in every block) and `render`.
    - Host thread: `prepare` and `reset`, never during `render`.
*/
class TestSignalGenerator
{
public:
    enum Type { sine = 0, sweep = 1, whiteNoise = 2, pinkNoise = 3, silence = 4 };
    enum StereoMode { mono = 0, antiPhase = 1, leftOnly = 2, rightOnly = 3, decorrelated = 4, quadrature = 5 };

    static constexpr float minFrequency = 20.0f;        // Hz: the audible range the sine and sweep cover
    static constexpr float maxFrequency = 20000.0f;
    static constexpr float minSweepRate = 1.0f;         // the sweep takes 3 x rate seconds
    static constexpr float maxSweepRate = 60.0f;
    static constexpr float sweepSecondsPerRate = 3.0f;
    static constexpr float silentLevelDb = -100.0f;     // at or below this the output is silent

    /** Initial states of the three 48-bit generators. */
    static constexpr uint64_t noiseSeed = 0x12345679;
    static constexpr uint64_t secondNoiseSeed = 0x7abcdef1;
    static constexpr uint64_t phaseSeed = 0x5eed1ce5;

    TestSignalGenerator() = default;

    /** Host thread: sets the rate (44100 when not positive), restarts the oscillators and the sweep. */
    void prepare (double newSampleRate) noexcept;

    /** Host thread: restarts the oscillators and the sweep at the current rate. The noise keeps running. */
    void reset() noexcept;

    /** Audio thread: writes the signal into channels 0 and 1 and clears further channels; nothing while off. */
    void render (juce::AudioBuffer<float>& mainInput) noexcept;

    /** Audio thread: settings, taken as they are and limited at render time. */
    void setEnabled (bool shouldBeOn) noexcept       { enabled = shouldBeOn; }
    void setType (int newType) noexcept              { type = newType; }
    void setStereoMode (int newMode) noexcept        { stereoMode = newMode; }
    void setFrequency (float hz) noexcept            { frequency = hz; }
    void setLevelDb (float db) noexcept              { levelDb = db; }
    void setSweepRate (float rate) noexcept          { sweepRate = rate; }

    bool isEnabled() const noexcept                  { return enabled; }
    double getSampleRate() const noexcept            { return sampleRate; }
    /** The main oscillator's phase in radians, always in [0, 2 pi). */
    double getPhase() const noexcept                 { return phase; }

    /** One step of a 48-bit generator: the new state's bits 16 to 47 as a number in [0, 1). */
    static double nextUniform (uint64_t& state) noexcept;

    /** One noise sample in [-1, 1) from a 48-bit generator state. */
    static float nextNoise (uint64_t& state) noexcept;

private:
    void restart() noexcept;

    bool enabled = false;
    int type = sine;
    int stereoMode = mono;
    float frequency = 1000.0f;
    float levelDb = -18.0f;
    float sweepRate = 10.0f;

    double sampleRate = 44100.0;
    double phase = 0.0;                 // radians, kept in [0, 2 pi)
    double secondPhase = 0.0;           // the decorrelated channel's oscillator
    double sweepFrequency = 0.0;        // Hz, 20 after prepare or reset

    uint64_t noiseState = noiseSeed;
    uint64_t secondNoiseState = secondNoiseSeed;
    uint64_t phaseState = phaseSeed;

    PinkNoiseFilter pinkLeft, pinkRight;
};
