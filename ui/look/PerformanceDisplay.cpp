/*
 * Drives a diagnostic overlay from a 100 ms timer. Each tick takes a CPU sample and builds a text
 * key from the values as they would be shown, and it repaints only when that key changes. paint
 * reads the processor's block statistics and the sampler's last values afresh and draws them as
 * coloured rows through linesFor. PerformanceSampler turns two readings of process CPU time and a
 * steady clock into a percentage of one core.
 */
#include "ui/look/PerformanceDisplay.h"

#include "engine/OvelinAudioProcessor.h"
#include "platform/CpuTime.h"
#include "ui/look/Fonts.h"
#include "ui/look/ReadoutText.h"

#include <chrono>

namespace
{
constexpr int timerIntervalMs = 100;
constexpr std::int64_t gpuRefreshNs = 500'000'000; // the GPU value is refreshed twice a second
constexpr float fontHeight = 12.0f;
constexpr int rowX = 5;
constexpr int firstRowY = 5;
constexpr int rowHeight = 14;
constexpr int maxThreadRows = 7;

const juce::Colour good { 0xff90ee90 };
const juce::Colour warning { 0xffffff00 };
const juce::Colour bad { 0xffff0000 };
const juce::Colour grey { 0xff808080 };

// Below warnFrom is good, below badFrom is a warning, and badFrom itself or above is bad: with
// limits 1 and 3, an average of 3.0 ms is red.
juce::Colour byThresholds (double value, double warnFrom, double badFrom)
{
    return value < warnFrom ? good : (value < badFrom ? warning : bad);
}

// Load percentages turn yellow from a quarter of a core and red from three quarters.
juce::Colour byLoad (double percent) { return byThresholds (percent, 25.0, 75.0); }

// A steady clock, so a wall-clock adjustment cannot make the interval between two samples
// negative.
std::int64_t steadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

PerformanceSampler::PerformanceSampler()
    : PerformanceSampler (steadyNanos, ovelin::platform::processCpuSeconds)
{
}

PerformanceSampler::PerformanceSampler (NanoClock clock, CpuSecondsSource source)
    : now (std::move (clock)), cpuSeconds (std::move (source))
{
}

void PerformanceSampler::update()
{
    const auto t = now();

    if (const auto cpu = cpuSeconds())
    {
        if (hasCpuSample)
        {
            const double elapsed = static_cast<double> (t - lastSampleTime) / 1.0e9;
            // With no time passed since the last sample there is nothing to divide by, so the
            // previous percentage stays.
            if (elapsed > 0.0)
            {
                // Example: CPU time rising from 10.0 to 10.3 s over 0.5 s of steady time gives 60
                // %, and two busy cores would give 200.
                const double percent = (*cpu - lastCpuSeconds) / elapsed * 100.0;
                // A CPU reading below the previous one shows as 0 rather than as a negative load.
                cpuPercent = percent > 0.0 ? percent : 0.0;
            }
        }
        // The reference advances only on a successful reading. The first one after construction
        // only stores it, so cpuPercent keeps its -1.
        lastCpuSeconds = *cpu;
        lastSampleTime = t;
        hasCpuSample = true;
    }
    else
    {
        cpuPercent = -1.0; // the previous sample stays, so the next success measures from it
    }

    if (! gpuSampled || t - lastGpuTime >= gpuRefreshNs)
    {
        gpuPercent = -1.0;
        lastGpuTime = t;
        gpuSampled = true;
    }

    threads.clear();
}

PerformanceDisplay::PerformanceDisplay()
{
    // The buffered image is redrawn only on repaint, which timerCallback asks for only when a
    // shown value changed.
    setBufferedToImage (true);
    startTimer (timerIntervalMs);
}

PerformanceDisplay::~PerformanceDisplay()
{
    stopTimer();
}

std::vector<PerformanceDisplay::Line> PerformanceDisplay::linesFor (double averageMs, double loadPercent,
                                                                    double cpuPercent, double gpuPercent)
{
    std::vector<Line> lines;
    lines.push_back ({ "Avg: " + ReadoutText::fixed (averageMs, 2) + " ms", byThresholds (averageMs, 1.0, 3.0) });
    lines.push_back ({ "DSP: " + ReadoutText::fixed (loadPercent, 0) + "%", byLoad (loadPercent) });

    if (cpuPercent < 0.0)
        lines.push_back ({ "CPU: --", grey });
    else
        lines.push_back ({ "CPU: " + ReadoutText::fixed (cpuPercent, 0) + "%", byLoad (cpuPercent) });

    if (gpuPercent < 0.0)
        lines.push_back ({ "GPU: n/a", grey });
    else
        lines.push_back ({ "GPU: " + ReadoutText::fixed (gpuPercent, 0) + "%", byLoad (gpuPercent) });

    return lines;
}

void PerformanceDisplay::timerCallback()
{
    sampler.update();

    juce::String text;
    if (processor != nullptr)
    {
        const auto& stats = processor->timeStats;
        // Values enter the key at the precision they are shown with, so changes below two decimals
        // or one percent cause no repaint. A CPU value of -1 stays distinct from any measured one.
        text << juce::String (stats.averageMs.load(), 2) << "|"
             << juce::roundToInt (stats.loadPercent.load()) << "|";
    }
    text << juce::roundToInt (sampler.cpuPercent) << "|" << juce::roundToInt (sampler.gpuPercent) << "|";
    for (size_t i = 0; i < sampler.threads.size() && i < static_cast<size_t> (maxThreadRows); ++i)
        text << sampler.threads[i].name << ":" << juce::roundToInt (sampler.threads[i].percent) << ";";

    if (text != stateText)
    {
        stateText = text;
        repaint();
    }
}

void PerformanceDisplay::mouseDown (const juce::MouseEvent&)
{
    if (processor == nullptr)
        return;

    auto& stats = processor->timeStats;
    // Each statistic is zeroed on its own, and the audio thread may write new block values between
    // these stores.
    stats.averageMs.exchange (0.0);
    stats.maxMs.exchange (0.0);
    stats.loadPercent.exchange (0.0);
    stats.blockCount.exchange (0);
    repaint();
}

void PerformanceDisplay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0xcc)));
    g.setColour (grey);
    g.drawRect (getLocalBounds(), 1);

    g.setFont (monospaceFont (fontHeight));

    if (processor == nullptr)
    {
        g.setColour (juce::Colours::white);
        g.drawText ("No processor", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    // Clamped so that a component narrower than both margins gets zero-wide rows instead of a
    // negative width.
    const int rowWidth = juce::jmax (0, getWidth() - 2 * rowX);
    int y = firstRowY;
    // Each call moves y down one row, so the rows stack from the top: 5, 19, 33 and 47 for the
    // four value lines.
    auto drawRow = [&] (const juce::String& text, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawText (text, rowX, y, rowWidth, rowHeight, juce::Justification::centredLeft, true);
        y += rowHeight;
    };

    const auto& stats = processor->timeStats;
    for (const auto& line : linesFor (stats.averageMs.load(), stats.loadPercent.load(),
                                      sampler.cpuPercent, sampler.gpuPercent))
        drawRow (line.text, line.colour);

    if (! sampler.threads.empty())
    {
        drawRow ("Threads (%/core):", grey);
        // Capped at maxThreadRows, as in the key that timerCallback builds, so the painted rows
        // and the change check cover the same threads.
        for (size_t i = 0; i < sampler.threads.size() && i < static_cast<size_t> (maxThreadRows); ++i)
        {
            const auto& t = sampler.threads[i];
            // Padding the percentage to three characters lines the names up, for example "  7%  "
            // before a name.
            drawRow (ReadoutText::fixed (t.percent, 0).paddedLeft (' ', 3) + "%  " + t.name, byLoad (t.percent));
        }
    }
}
