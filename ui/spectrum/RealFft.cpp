#include "ui/spectrum/RealFft.h"

#include "platform/SafeFile.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace
{
/** The process's FFTW plans, one estimated and (once measured) one tuned per size, and the
    thread that measures. Plans live until the process ends; there are at most a few. */
class PlanStore
{
public:
    static PlanStore& instance()
    {
        static PlanStore store;
        return store;
    }

    /** Message thread: the best plan of this size, made (estimated) when there is none yet. */
    fftwf_plan bestPlan (int order, bool& tuned)
    {
        {
            const std::lock_guard<std::mutex> lock (entriesLock);
            auto& entry = entries[(size_t) order];
            tuned = entry.measured != nullptr;

            if (entry.measured != nullptr)
                return entry.measured;

            if (entry.estimated != nullptr)
                return entry.estimated;
        }

        // Outside the lock: the planner takes its own (process-wide) lock.
        auto* plan = makePlan (order, FFTW_ESTIMATE);
        const std::lock_guard<std::mutex> lock (entriesLock);
        auto& entry = entries[(size_t) order];

        if (entry.estimated == nullptr)
            entry.estimated = plan;
        else
            fftwf_destroy_plan (plan);

        return entry.estimated;
    }

    /** Rises each time a measured plan was published. */
    int generation() const noexcept { return published.load (std::memory_order_acquire); }

    /** Any thread: queues the size for measuring (once) and starts the planner thread. */
    void requestTuning (int order)
    {
        const std::lock_guard<std::mutex> lock (entriesLock);
        auto& entry = entries[(size_t) order];

        if (entry.requested)
            return;

        entry.requested = true;
        queue.push_back (order);

        if (! worker.joinable())
            worker = std::thread ([this] { run(); });

        wake.notify_all();
    }

    void waitUntilMeasured (int order)
    {
        requestTuning (order);
        std::unique_lock<std::mutex> lock (entriesLock);
        wake.wait (lock, [&] { return entries[(size_t) order].measured != nullptr || stopping; });
    }

    void setWisdomFile (const juce::File& file)
    {
        const std::lock_guard<std::mutex> lock (entriesLock);
        wisdomFile = file;
    }

    juce::File getWisdomFile()
    {
        const std::lock_guard<std::mutex> lock (entriesLock);
        return wisdomFile;
    }

    ~PlanStore()
    {
        {
            const std::lock_guard<std::mutex> lock (entriesLock);
            stopping = true;
            wake.notify_all();
        }

        if (worker.joinable())
            worker.join();

        for (auto& entry : entries)
            for (auto* plan : { entry.estimated, entry.measured })
                if (plan != nullptr)
                    fftwf_destroy_plan (plan);
    }

private:
    struct Entry
    {
        fftwf_plan estimated = nullptr;
        fftwf_plan measured = nullptr;
        bool requested = false;
    };

    PlanStore() { fftwf_make_planner_thread_safe(); }

    /** A plan for out-of-place transforms between arrays aligned as fftwf_malloc aligns them.
        Measuring overwrites the arrays, so it plans on scratch arrays of its own. */
    static fftwf_plan makePlan (int order, unsigned flags)
    {
        const int n = 1 << order;
        float* in = fftwf_alloc_real ((size_t) n);
        fftwf_complex* out = fftwf_alloc_complex ((size_t) (n / 2 + 1));
        auto* plan = fftwf_plan_dft_r2c_1d (n, in, out, flags);
        fftwf_free (in);
        fftwf_free (out);
        return plan;
    }

    void run()
    {
        juce::File loadedWisdom; // planner thread only

        for (;;)
        {
            int order = 0;
            juce::File wisdom;
            {
                std::unique_lock<std::mutex> lock (entriesLock);
                wake.wait (lock, [&] { return stopping || ! queue.empty(); });

                if (stopping)
                    return;

                order = queue.front();
                queue.pop_front();
                wisdom = wisdomFile;
            }

            // Before the first measurement, and again when the file was moved: earlier runs'
            // measurements may make this one instant.
            if (wisdom != loadedWisdom)
            {
                loadWisdom (wisdom);
                loadedWisdom = wisdom;
            }

            auto* plan = makePlan (order, FFTW_MEASURE);

            if (plan == nullptr)
                continue; // the estimated plan stays

            {
                const std::lock_guard<std::mutex> lock (entriesLock);
                entries[(size_t) order].measured = plan;
                published.fetch_add (1, std::memory_order_release);
                wake.notify_all();

                if (stopping)
                    return; // the process is ending: no file work now
            }

            saveWisdom (wisdom);
        }
    }

    /** Wisdom of a few dozen sizes takes a few kilobytes; anything far larger is not ours. */
    static constexpr std::size_t maxWisdomBytes = 1 << 20;

    /** Takes the measurements of an earlier run. A missing, unreadable or oversized file, or
        one FFTW does not accept (corrupt, another precision or version), is ignored: FFTW
        keeps its wisdom unchanged when an import fails, and the sizes are measured anew. */
    static void loadWisdom (const juce::File& file)
    {
        if (file == juce::File())
            return;

        const auto read = SafeFile::readRegularFile (file, maxWisdomBytes);
        if (read.ok())
            fftwf_import_wisdom_from_string (read.bytes.c_str());
    }

    /** Replaces the file atomically, so a reader never sees half of it. Failures are silent:
        without the file the next run measures again. */
    static void saveWisdom (const juce::File& file)
    {
        if (file == juce::File() || ! file.getParentDirectory().createDirectory())
            return;

        char* text = fftwf_export_wisdom_to_string();
        if (text == nullptr)
            return;

        SafeFile::writeAtomically (file, text);
        free (text); // FFTW allocates the text with malloc
    }

    std::mutex entriesLock;
    std::condition_variable wake;
    std::array<Entry, RealFft::maxOrder + 1> entries {};
    std::deque<int> queue;
    std::atomic<int> published { 0 };
    bool stopping = false;
    juce::File wisdomFile; // none: measurements last only as long as the process
    std::thread worker;
};
} // namespace

RealFft::RealFft (int newOrder)
    : order (std::clamp (newOrder, minOrder, maxOrder)),
      size (1 << order)
{
    in = fftwf_alloc_real ((size_t) size);
    out = reinterpret_cast<std::complex<float>*> (fftwf_alloc_complex ((size_t) (size / 2 + 1)));
    std::fill (in, in + size, 0.0f);
    std::fill (out, out + size / 2 + 1, std::complex<float> {});
    refreshPlan();
}

RealFft::~RealFft()
{
    fftwf_free (in);
    fftwf_free (out);
}

void RealFft::refreshPlan() noexcept
{
    auto& store = PlanStore::instance();
    planGeneration = store.generation();
    plan = store.bestPlan (order, tuned);
}

void RealFft::perform() noexcept
{
    auto& store = PlanStore::instance();

    if (! tuned)
    {
        if (store.generation() != planGeneration)
            refreshPlan(); // a measured plan was published; this one has a plan already, so no planning here

        if (! tuned && ++framesUsed == usedFramesBeforeTuning)
            store.requestTuning (order);
    }

    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (plan), in, reinterpret_cast<fftwf_complex*> (out));
}

void RealFft::waitUntilTuned()
{
    PlanStore::instance().waitUntilMeasured (order);
    refreshPlan();
}

void RealFft::setWisdomFile (const juce::File& file)
{
    PlanStore::instance().setWisdomFile (file);
}

juce::File RealFft::getWisdomFile()
{
    return PlanStore::instance().getWisdomFile();
}
