#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class OvelinAudioProcessor;

/** Samples the process's CPU load: CPU time used per wall-clock time between two
    samples, in percent of one core (two busy cores read 200). Message thread.

    The clock and the CPU-time source can be replaced (tests feed known values);
    by default they are the steady clock and the process CPU clock. */
class PerformanceSampler
{
public:
    struct ThreadUsage
    {
        juce::String name;
        double percent = 0.0;
    };

    using NanoClock = std::function<std::int64_t()>;
    using CpuSecondsSource = std::function<std::optional<double>()>;

    PerformanceSampler();
    PerformanceSampler (NanoClock clock, CpuSecondsSource cpuSeconds);

    /** Takes one sample; the first one after construction gives no value yet. */
    void update();

    double cpuPercent = -1.0; // -1: no value (yet, or the system did not answer)
    double gpuPercent = -1.0; // -1: not available; no GPU measurement exists on this platform
    std::vector<ThreadUsage> threads; // per-thread loads; nothing measures them, so always empty

private:
    NanoClock now;
    CpuSecondsSource cpuSeconds;

    bool hasCpuSample = false;
    double lastCpuSeconds = 0.0;
    std::int64_t lastSampleTime = 0;
    bool gpuSampled = false;
    std::int64_t lastGpuTime = 0;
};

/** Small diagnostic overlay: average block time, DSP load and the process's CPU load.
    A click zeroes the processor's block statistics.

    Message thread only. The audio thread writes the statistics it reads (each an
    atomic of its own, so the lines may mix values of different blocks). */
class PerformanceDisplay : public juce::Component,
                           public juce::Timer
{
public:
    /** One text line of the readout, as painted. */
    struct Line
    {
        juce::String text;
        juce::Colour colour;
    };

    PerformanceDisplay();
    ~PerformanceDisplay() override;

    /** The lines shown for the given values (averageMs, DSP load %, CPU % and GPU %, -1 = none). */
    static std::vector<Line> linesFor (double averageMs, double loadPercent, double cpuPercent, double gpuPercent);

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    /** Every 100 ms: samples the CPU load and repaints when a shown value changed. */
    void timerCallback() override;

    /** Not owned; set by the editor. Without it the display shows "No processor". */
    OvelinAudioProcessor* processor = nullptr;

    PerformanceSampler sampler;

private:
    juce::String stateText; // the values last shown, to repaint only on change

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceDisplay)
};
