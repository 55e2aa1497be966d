#pragma once

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <string_view>

/** Finds out, at most once a day per user, whether the maker published a newer version.

    The processor asks once (`checkIfDue`); when the last successful check was made on an
    earlier calendar day, the worker thread fetches the version feed, stores the date and the
    version in the settings store and hands the result to the message thread, where the
    result callback (installed by the editor) receives it. Every failure is silent: nothing is
    stored and nothing delivered, so the next processor tries again.

    The feed is trusted only as far as needed: HTTPS with certificate verification (libcurl's
    default, left on), no redirects, a body of at most 64 KiB, and a version that must be
    plain dotted numbers, else it is ignored.

    Threads: constructor, `checkIfDue` and destructor on the thread that builds and destroys
    the processor; `run` on the worker; `handleAsyncUpdate`, `setCallback` and the callback on
    the message thread; the cache reads on any thread (they go through the settings store). */
class UpdateChecker : public juce::Thread,
                      public juce::AsyncUpdater
{
public:
    /** Receives (latest version, whether it is newer than the running one), on the message thread. */
    using ResultCallback = std::function<void (juce::String latestVersion, bool updateAvailable)>;

    /** The production version feed below the maker's web site (a build setting). */
    static juce::String defaultFeedUrl();

    /** The thread is created, not started. feedUrl is the full address of the version feed. */
    explicit UpdateChecker (juce::String runningVersion, juce::String feedUrl = defaultFeedUrl());
    /** Drops the callback, cancels a request in flight and waits at most 2000 ms for the thread. */
    ~UpdateChecker() override;

    /** Starts the worker once per checker, and only when no successful check was made today. */
    void checkIfDue();

    /** Replaces the result callback; an empty function removes it. Message thread. */
    void setCallback (ResultCallback newCallback);

    /** True when the stored latest version is newer than the running one. Any thread. */
    bool isUpdateAvailableFromCache() const;
    /** The version stored by the last successful check; empty when there is none. Any thread. */
    juce::String getLatestKnownVersion() const;

    /** The largest feed body read; a longer one is ignored as a whole. */
    static constexpr int maxFeedBytes = 64 * 1024;

    void run() override;
    void handleAsyncUpdate() override;

private:
    /** The body of the feed, empty on any failure (no answer, cancelled, too long). */
    juce::MemoryBlock fetchFeed();

    // A request that neither connects nor delivers data for this long is given up.
    static constexpr int requestTimeoutMs = 5000;
    // How long the destructor waits for the worker after cancelling its request.
    static constexpr int stopTimeoutMs = 2000;

    const juce::String runningVersion;
    const juce::String feedUrl;
    std::atomic<int> runOnce { 0 };

    juce::CriticalSection requestLock; // guards requestInFlight only
    juce::WebInputStream* requestInFlight = nullptr;

    juce::CriticalSection resultLock;
    juce::String latestVersion;
    bool updateAvailable = false;

    juce::CriticalSection callbackLock;
    ResultCallback callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateChecker)
};

/** Compares two dotted versions part by part (each part's leading integer, missing parts and
    parts without digits count as 0): -1 when a is older than b, 0 when equal, +1 when newer. */
int compareVersions (const juce::String& a, const juce::String& b);

/** The feed's "version" as trimmed text (a number is turned into text), or empty when the
    body is not UTF-8, not a JSON object within the reader's limits, or has no usable
    "version". The body is whatever the server sent. Any thread. */
juce::String versionFromFeed (std::string_view body);

/** Today's local date as "YYYY-MM-DD". */
juce::String todayDateString();

/** True for text made only of whole numbers joined by single dots ("1", "1.2.10"), short enough
    to be a version; anything else that a feed might deliver is not one. */
bool isDottedVersion (const juce::String& text);
