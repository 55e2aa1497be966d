/*
 * Collects usage events from any thread and posts them from a worker thread, one HTTPS POST with a
 * JSON body per event. trackEvent checks consent, appends to the queue under queueLock and signals
 * wakeUp. run waits on that signal, swaps the whole queue out and sends the events one by one,
 * checking the stop flags and the consent again before each. send reads the keys from the
 * settings, gives up when either is empty, and publishes its stream under requestLock so that the
 * destructor can cancel a blocking connect.
 */
#include "engine/AnalyticsManager.h"

#include "engine/SettingsStore.h"

namespace
{
// Builds {"client_id": id, "events": [{"name": ..., "params": {...}}]}. Each DynamicObject is
// handed to a juce::var, which holds it by reference count and so owns the object made with new.
juce::String eventDocument (const juce::String& clientId, const AnalyticsEvent& event)
{
    auto* params = new juce::DynamicObject();
    // Keys and values are read at the same index, so the parameters keep the order in which they
    // were added to the event.
    for (int i = 0; i < event.params.size(); ++i)
        params->setProperty (event.params.getAllKeys()[i], event.params.getAllValues()[i]);

    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", event.name);
    entry->setProperty ("params", juce::var (params));

    juce::Array<juce::var> events;
    events.add (juce::var (entry));

    auto* document = new juce::DynamicObject();
    document->setProperty ("client_id", clientId);
    document->setProperty ("events", events);
    return juce::JSON::toString (juce::var (document));
}
} // namespace

juce::String AnalyticsManager::defaultEndpoint()
{
    return "https://www.google-analytics.com/mp/collect";
}

AnalyticsManager::AnalyticsManager (juce::AudioProcessor::WrapperType format, juce::String endpointToUse)
    : juce::Thread ("AnalyticsManager"),
      endpoint (std::move (endpointToUse))
{
    // wakeUp is manual-reset, so the signal from the queued "plugin_loaded" event still releases
    // the worker even if it has not yet reached its wait.
    startThread();
    trackEvent (AnalyticsEvent ("plugin_loaded")
                    .with ("version", OVELIN_VERSION_STRING)
                    .with ("os", operatingSystemName())
                    .with ("format", formatName (format)));
}

AnalyticsManager::~AnalyticsManager()
{
    // Setting both stop flags before the signal means the woken worker sees shouldStop() and
    // returns instead of taking the queue.
    cancelled = true;
    signalThreadShouldExit();
    wakeUp.signal();
    {
        const juce::ScopedLock sl (requestLock);
        // send checks shouldStop() under this same lock before it publishes its stream, so a
        // request is either cancelled here or never starts.
        if (requestInFlight != nullptr)
            requestInFlight->cancel();
    }
    stopThread (stopTimeoutMs);
    // Anything still queued after the worker has stopped is discarded.
    dropQueue(); // never sent
}

void AnalyticsManager::trackEvent (const AnalyticsEvent& event)
{
    if (! loadAnalyticsConsent())
        return;

    {
        const juce::ScopedLock sl (queueLock);
        queue.add (event);
    }
    wakeUp.signal();
}

juce::String AnalyticsManager::getClientId()
{
    // juce::Uuid is a random RFC 4122 version-4 identifier; toString() gives 32 hex digits.
    return loadOrCreateAnalyticsClientId ([] { return juce::Uuid().toString().toLowerCase(); });
}

void AnalyticsManager::dropQueue()
{
    const juce::ScopedLock sl (queueLock);
    queue.clear();
}

void AnalyticsManager::run()
{
    while (! shouldStop())
    {
        wakeUp.wait (-1);
        // Reset before taking the queue: an event queued from here on signals again.
        wakeUp.reset();
        // The destructor wakes the worker only to stop it.
        if (shouldStop())
            return;

        juce::Array<AnalyticsEvent> taken;
        {
            const juce::ScopedLock sl (queueLock);
            // Swapping takes every queued event at once, so trackEvent callers wait for the lock
            // only during the swap and never for the network.
            taken.swapWith (queue);
        }

        for (const auto& event : taken)
        {
            if (shouldStop())
                return;
            // Consent withdrawn while events waited: they and everything queued are dropped.
            if (! loadAnalyticsConsent())
            {
                dropQueue();
                break;
            }
            send (event);
        }
    }
}

void AnalyticsManager::send (const AnalyticsEvent& event)
{
    juce::String measurementId, apiSecret;
    {
        const auto settings = openSettings();
        measurementId = settings.getText (SettingsKeys::analyticsMeasurementId).trim();
        apiSecret = settings.getText (SettingsKeys::analyticsApiSecret).trim();
    }
    if (measurementId.isEmpty() || apiSecret.isEmpty())
        return; // no keys configured: nothing leaves the machine

    const auto document = eventDocument (getClientId(), event);

    // Built without parsing so that the keys stay in the query of a POST (JUCE would move
    // parsed parameters into the body), escaped so that they cannot change the address.
    const auto address = endpoint + "?measurement_id=" + juce::URL::addEscapeChars (measurementId, true)
                         + "&api_secret=" + juce::URL::addEscapeChars (apiSecret, true);
    const auto url = juce::URL::createWithoutParsing (address).withPOSTData (document);

    juce::WebInputStream stream (url, true);
    stream.withExtraHeaders ("Content-Type: application/json")
        .withConnectionTimeout (requestTimeoutMs)
        .withNumRedirectsToFollow (0);

    {
        const juce::ScopedLock sl (requestLock);
        if (shouldStop())
            return;
        requestInFlight = &stream;
    }

    // Blocks for at most requestTimeoutMs, follows no redirects, and is ended early by cancel()
    // from the destructor.
    stream.connect (nullptr); // the answer plays no part

    const juce::ScopedLock sl (requestLock);
    // Cleared under the lock before the stream goes out of scope, so the destructor never cancels
    // a destroyed stream.
    requestInFlight = nullptr;
}

juce::String AnalyticsManager::operatingSystemName()
{
    using OS = juce::SystemStats;
    // Only these Windows versions have names; any other system reports "Unknown OS".
    static constexpr std::pair<OS::OperatingSystemType, const char*> names[] = {
        { OS::Win2000, "Windows 2000" },  { OS::WinXP, "Windows XP" },        { OS::WinVista, "Windows Vista" },
        { OS::Windows7, "Windows 7" },    { OS::Windows8_0, "Windows 8.0" },  { OS::Windows8_1, "Windows 8.1" },
        { OS::Windows10, "Windows 10" },  { OS::Windows11, "Windows 11" },
    };
    const auto type = OS::getOperatingSystemType();
    for (const auto& [value, name] : names)
        if (value == type)
            return name;
    return "Unknown OS";
}

juce::String AnalyticsManager::formatName (juce::AudioProcessor::WrapperType type)
{
    using P = juce::AudioProcessor;
    // Wrapper types not listed here report "Unknown".
    static constexpr std::pair<P::WrapperType, const char*> names[] = {
        { P::wrapperType_VST3, "VST3" },
        { P::wrapperType_AudioUnit, "AU" },
        { P::wrapperType_AAX, "AAX" },
        { P::wrapperType_Standalone, "Standalone" },
    };
    for (const auto& [value, name] : names)
        if (value == type)
            return name;
    return "Unknown";
}
