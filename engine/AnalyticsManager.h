#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** One usage event: a name and text parameters in the order they were added (setting a
    parameter again, whatever its case, replaces its value in place). */
struct AnalyticsEvent
{
    AnalyticsEvent() = default;
    explicit AnalyticsEvent (juce::String eventName) : name (std::move (eventName)) {}

    /** Sets one parameter and returns the event, so that parameters can be chained. */
    AnalyticsEvent& with (const juce::String& key, const juce::String& value)
    {
        params.set (key, value);
        return *this;
    }

    juce::String name;
    juce::StringPairArray params;
};

/** Sends usage events to the analytics collection service, and only while the user consents.

    `trackEvent` drops an event at once unless the setting "analyticsConsent" is true; otherwise
    it queues it, and the worker thread posts each queued event as one HTTPS request whose body
    is a JSON document under a random, persistent client identifier. Before each request the
    worker reads the consent again and drops what is still queued when it was withdrawn.

    The measurement identifier and the API secret are settings ("analyticsMeasurementId",
    "analyticsApiSecret"), empty unless someone sets them: no key is built in, and while
    either is empty nothing is sent. They travel only in the request's query and are never
    logged. Every failure is silent; nothing is retried.

    Threads: `trackEvent` on any thread (it waits only for the consent read and the queue
    lock, never for the network); `run` and `getClientId` on the worker; constructor and
    destructor on the thread that builds and destroys the processor. */
class AnalyticsManager : public juce::Thread
{
public:
    /** The production collection endpoint of the Measurement Protocol (without the query). */
    static juce::String defaultEndpoint();

    /** Starts the worker, then tracks "plugin_loaded". format is the running deliverable's
        wrapper type; endpoint the collection address (tests point it at a local server). */
    explicit AnalyticsManager (juce::AudioProcessor::WrapperType format = juce::PluginHostType::getPluginLoadedAs(),
                               juce::String endpoint = defaultEndpoint());
    /** Drops queued events, cancels a request in flight and waits at most 2000 ms for the worker. */
    ~AnalyticsManager() override;

    /** Queues a copy of the event when the user consents; drops it otherwise. Any thread. */
    void trackEvent (const AnalyticsEvent& event);

    /** The persistent client identifier (32 lower-case hex digits), created and stored on
        first use. Worker thread. */
    juce::String getClientId();

    void run() override;

    /** The name reported as "os" and the one reported as "format". */
    static juce::String operatingSystemName();
    static juce::String formatName (juce::AudioProcessor::WrapperType);

private:
    void send (const AnalyticsEvent& event);
    bool shouldStop() const { return threadShouldExit() || cancelled.load(); }
    void dropQueue();

    // A request that neither connects nor delivers data for this long is given up.
    static constexpr int requestTimeoutMs = 5000;
    // How long the destructor waits for the worker after cancelling its request.
    static constexpr int stopTimeoutMs = 2000;

    const juce::String endpoint;

    juce::CriticalSection queueLock;
    juce::Array<AnalyticsEvent> queue;

    juce::WaitableEvent wakeUp { true }; // manual reset
    std::atomic<bool> cancelled { false };

    juce::CriticalSection requestLock; // guards requestInFlight only
    juce::WebInputStream* requestInFlight = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalyticsManager)
};
