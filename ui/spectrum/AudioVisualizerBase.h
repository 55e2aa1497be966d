#pragma once

#include "ui/spectrum/StereoSampleFifo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <vector>

/** Base of every view: the meeting point of the audio thread and the message thread.

    The audio thread hands each block of the main input to pushBuffer, which writes into
    the view's lock-free StereoSampleFifo, and announces a new rate through setSampleRate.
    Everything else runs on the message thread: a 16 ms timer takes over a pending rate,
    drains the FIFO into the history rings, lets the subclass analyse the new samples
    (processNewAudio: all view analysis, every FFT included, runs here), moves the CRT-style
    phosphor effect toward its target and repaints when something changed: the whole view
    after a rate change, a requested repaint or while the effect shows, else only what the
    subclass says the tick's audio changed (audioRepaintArea).

    paint is shared: the subclass draws in render; while the phosphor effect is active,
    render draws into an offscreen image that is then tinted green, scanlined, vignetted
    and flickered before it is drawn.

    Threads: pushBuffer on the audio thread (single producer of the FIFO); setSampleRate on
    the thread that prepares the processor; everything else on the message thread. */
class AudioVisualizerBase : public juce::Component,
                            public juce::Timer
{
public:
    static constexpr int timerIntervalMs = 16;

    /** Message thread. Builds the FIFO with these sizes and starts the 16 ms timer. */
    AudioVisualizerBase (int fifoCapacity, int historyLength);
    ~AudioVisualizerBase() override;

    /** Audio thread. Copies the block into the view's FIFO; never waits or allocates. */
    virtual void pushBuffer (const juce::AudioBuffer<float>& buffer);

    /** Any thread. Announces a new rate, taken over at the next tick. A rate that is not a
        finite positive number is ignored. */
    virtual void setSampleRate (double rate);

    /** Message thread. Fades the phosphor effect in (on) or out over 20 ticks. */
    void setPhosphorEffectEnabled (bool on);

    /** Message thread. The sample rate the view currently works with, in Hz. */
    double getSampleRate() const noexcept { return sampleRate; }

    float getEffectAmount() const noexcept { return effectAmount; }

    /** Message thread. The number of FIFO slots in use (as last asked for). */
    int getFifoCapacity() const noexcept { return fifo.getCapacity(); }

    void paint (juce::Graphics& g) override;

    /** Message thread, every 16 ms (tests may call it directly to step the view). */
    void timerCallback() override;

    // Back-buffer helpers (message thread).

    /** The scale of the display that holds the component; 1 when there is none. */
    float getDisplayScale() const;

    /** A cleared ARGB image of round(width * scale) x round(height * scale), each at least 1. */
    static juce::Image createScaledImage (int width, int height, float scale);

    /** Draws the whole image into the rectangle. */
    static void drawImageScaled (juce::Graphics& g, const juce::Image& image, int x, int y, int width, int height);

    /** Recomputes component scale x display scale; when it differs from storedScale by more
        than 0.01, stores it and returns true (the caller rebuilds its back buffers). */
    bool updateRenderScale (float& storedScale) const;

protected:
    /** Message thread: the subclass draws its content. */
    virtual void render (juce::Graphics& g) = 0;

    /** Message thread, every tick (also with 0): analyse the samples the timer just moved
        into the history rings. */
    virtual void processNewAudio (int numNewSamples) = 0;

    /** Message thread, after sampleRate changed. */
    virtual void sampleRateChanged() {}

    /** Message thread, after processNewAudio: the part of the view that this tick's audio
        changed, empty when nothing moved. The whole view whenever samples came in, unless
        the subclass knows better (a repaint costs in proportion to its area). */
    virtual juce::Rectangle<int> audioRepaintArea (int numNewSamples)
    {
        return numNewSamples > 0 ? getLocalBounds() : juce::Rectangle<int>();
    }

    StereoSampleFifo fifo;
    double sampleRate = 44100.0;
    std::atomic<double> pendingSampleRate { 0.0 };
    bool repaintRequested = false;

private:
    struct PhosphorEffectState
    {
        std::vector<float> columnVignette;
        std::array<float, 256> contrastTable {};
        bool contrastTableBuilt = false;
        juce::Random random;
        int frameCounter = 0;
    };

    void applyPhosphorEffect (juce::Image& image, float strength);

    PhosphorEffectState phosphor;
    juce::Image effectImage;
    float effectAmount = 0.0f;
    float effectTarget = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioVisualizerBase)
};
