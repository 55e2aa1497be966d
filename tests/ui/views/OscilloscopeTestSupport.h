#pragma once

#include "ui/look/BarTestSupport.h" // mouseAt, dumpIfAsked
#include "ui/views/OscilloscopeView.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

namespace scopetest
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int samplesPerTick = 768; // 16 ms at 48 kHz: three blocks per timer tick
constexpr double samplesPerBeat = 24000.0; // 120 bpm at 48 kHz
constexpr double twoPi = 6.283185307179586;

/** A sine of the given frequency and amplitude at absolute sample index n. */
inline float sineAt (long long n, double frequency, double amplitude = 0.5)
{
    return (float) (amplitude * std::sin (twoPi * frequency * (double) n / rate));
}

/** A 600 x 300 view (plot 40, 24, 538 x 250) at 48 kHz and 120 bpm, stepped by the test the way
    the audio thread and the 16 ms timer would: blocks of 256 pushed, each followed by the host
    transport when the host plays, then one timer tick. */
class ScopeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.stopTimer();
        view.setVisible (true);
        view.setSize (600, 300);
        view.setSampleRate (rate);
        view.timerCallback();
        view.setTraceColours (juce::Colours::red, juce::Colours::blue, juce::Colours::yellow, juce::Colours::cyan);
    }

    /** ticks timer ticks of samplesPerTick samples each. With hostPlaying the transport reports,
        after every block, ppqAt (index of the sample after the block), playing and loopBeats. */
    void run (int ticks, bool hostPlaying = false)
    {
        juce::AudioBuffer<float> block (2, blockSize);

        for (int t = 0; t < ticks; ++t)
        {
            for (int b = 0; b < samplesPerTick / blockSize; ++b)
            {
                for (int i = 0; i < blockSize; ++i, ++position)
                {
                    block.setSample (0, i, left (position));
                    block.setSample (1, i, right (position));
                }

                view.pushBuffer (block);

                if (hostPlaying)
                    view.setTransport (ppqAt (position), true, loopBeats);

                if (feedGhost)
                {
                    for (int i = 0; i < blockSize; ++i)
                    {
                        block.setSample (0, i, ghost (position - blockSize + i));
                        block.setSample (1, i, ghost (position - blockSize + i));
                    }

                    view.pushGhostBuffer (block);
                }
            }

            view.timerCallback();
        }
    }

    juce::Image snapshot() { return view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f); }

    OscilloscopeView view;
    long long position = 0; // absolute index of the next sample
    std::function<float (long long)> left = [] (long long n) { return sineAt (n, 440.0); };
    std::function<float (long long)> right = [] (long long n) { return sineAt (n, 440.0); };
    std::function<float (long long)> ghost = [] (long long n) { return sineAt (n, 1000.0, 0.25); };
    bool feedGhost = false;
    std::function<double (long long)> ppqAt = [] (long long n) { return (double) n / samplesPerBeat; };
    double loopBeats = 0.0;
};

inline bool isReddish (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 100 && c.getBlue() < 100; }

/** The number of pixels in the area for which the predicate holds. */
inline int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& predicate)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += predicate (image.getPixelAt (x, y)) ? 1 : 0;

    return count;
}

using bartest::dumpIfAsked;
using bartest::mouseAt;
} // namespace scopetest
