#pragma once

#include <juce_core/juce_core.h>

#include <complex>
#include <memory>

/** A forward real FFT of one power-of-two size on FFTW, with its own SIMD-aligned input and
    output arrays, so FFTW may use its vector code (JUCE's juce::dsp::FFT plans in place,
    unaligned and only estimated, which is markedly slower).

    Plans are shared by every transform of a size in the process. A transform starts on a
    plan that FFTW estimates (a few milliseconds to make); once a size has been in use for a
    while (usedFramesBeforeTuning frames, a few seconds of display), a background thread
    measures the fastest plan for it (FFTW_MEASURE: up to a second of planning the first
    time) and every transform of that size switches to it at its next frame. The measurements
    are kept as FFTW wisdom in a file (setWisdomFile; the spectrum view puts it in the user's
    cache folder), so later runs get the tuned plans within milliseconds. A missing or unreadable
    wisdom file only means measuring again.

    Threads: construction, perform and destruction on the thread that owns the transform
    (the view's message thread); the measuring runs on the planner's own thread. FFTW's
    planner is made thread-safe once per process (fftwf_make_planner_thread_safe), so plans
    made elsewhere, juce::dsp::FFT's included, never race with it. perform never waits for
    the planner: it takes a finished plan after an atomic generation count moved, under a
    lock that the planner thread holds only to publish. */
class RealFft
{
public:
    static constexpr int minOrder = 1;
    static constexpr int maxOrder = 16;
    static constexpr int usedFramesBeforeTuning = 256;

    /** Message thread. order is limited to minOrder..maxOrder. Allocates. */
    explicit RealFft (int order);
    ~RealFft();

    int getSize() const noexcept { return size; }

    /** The N input samples the next perform transforms. */
    float* input() noexcept { return in; }

    /** The N / 2 + 1 non-negative frequencies of the last perform (unnormalised). */
    const std::complex<float>* output() const noexcept { return out; }

    /** Transforms input into output. Never plans and never waits for the planner; the
        usedFramesBeforeTuning-th frame of a size queues it for measuring (the first such
        request of the process starts the planner thread). */
    void perform() noexcept;

    /** Whether this transform now runs on a measured plan. */
    bool isTuned() const noexcept { return tuned; }

    /** Blocks until the measured plan of this size exists and takes it (benchmarks, tests). */
    void waitUntilTuned();

    /** Any thread. Where measurements are read from (by the planner thread before its next
        measurement) and written to (after each); the program puts it in the user's cache folder. None by default: then the
        measurements last as long as the process. */
    static void setWisdomFile (const juce::File& file);
    static juce::File getWisdomFile();

private:
    void refreshPlan() noexcept;

    int order = 0;
    int size = 0;
    float* in = nullptr;
    std::complex<float>* out = nullptr;
    void* plan = nullptr;  // fftwf_plan, owned by the process-wide plan store
    int planGeneration = -1;
    int framesUsed = 0;
    bool tuned = false;

    JUCE_DECLARE_NON_COPYABLE (RealFft)
};
