/*
 * Checks a version feed at most once per checker object, on its own worker thread, and hands the
 * result to the message thread. checkIfDue starts the worker only when the stored date of the last
 * check differs from today. The worker's run method calls fetchFeed, which reads a size-limited
 * body while publishing its stream in requestInFlight so the destructor can cancel it. run then
 * extracts and validates the version, stores the date and the version, and records the result
 * under resultLock before triggering an async update. handleAsyncUpdate copies the result and the
 * callback under their locks and calls the copy outside them.
 */
#include "engine/UpdateChecker.h"

#include "engine/SafeJsonReader.h"
#include "engine/SettingsStore.h"

#include <limits>

namespace
{
constexpr auto feedPath = "/plugins/ovelin/version.json";

// A version feed is one object; deeper nesting than this is not one.
constexpr int maxJsonDepth = 16;

// Longer than any real version; keeps junk out of the settings file and the menu.
constexpr int maxVersionLength = 32;

/** The leading integer of one version part: blanks and a sign allowed, no digits gives 0. */
juce::int64 leadingInteger (const juce::String& part)
{
    // Some examples: " 2rc1" gives 2, "-3" gives -3 and "beta" gives 0.
    auto p = part.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = (*p++ == '-');

    // Saturates instead of overflowing: a part of forty nines is simply "very large".
    constexpr auto limit = std::numeric_limits<juce::int64>::max() / 10 - 9;
    juce::int64 value = 0;
    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        value = value < limit ? value * 10 + (*p - '0') : limit;

    return negative ? -value : value;
}

juce::StringArray splitAtDots (const juce::String& text)
{
    juce::StringArray parts;
    if (text.isEmpty())
        return parts;

    int start = 0;
    // Empty parts are kept, so "1..2" gives "1", "", "2" and "1." gives "1", ""; isDottedVersion
    // rejects text through these empty parts.
    for (int dot = text.indexOfChar ('.'); dot >= 0; dot = text.indexOfChar (start, '.'))
    {
        parts.add (text.substring (start, dot));
        start = dot + 1;
    }
    parts.add (text.substring (start));
    return parts;
}
} // namespace

juce::String versionFromFeed (std::string_view body)
{
    const auto parsed = SafeJsonReader::parse (body, { maxJsonDepth });
    if (! parsed || ! parsed->isObject())
        return {};

    const auto version = parsed->getProperty ("version", {});
    // Arrays, objects, booleans and null are refused; a number such as 2 becomes "2".
    if (! (version.isString() || version.isInt() || version.isInt64() || version.isDouble()))
        return {};
    return version.toString().trim();
}

int compareVersions (const juce::String& a, const juce::String& b)
{
    const auto partsA = splitAtDots (a);
    const auto partsB = splitAtDots (b);

    // Missing parts count as 0, so "1.2" equals "1.2.0", and "1.10" is newer than "1.9" because
    // parts compare as numbers.
    for (int i = 0; i < juce::jmax (partsA.size(), partsB.size()); ++i)
    {
        const auto x = i < partsA.size() ? leadingInteger (partsA[i]) : 0;
        const auto y = i < partsB.size() ? leadingInteger (partsB[i]) : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

juce::String todayDateString()
{
    // The result is compared as text with the stored date, so a check is due again once the local
    // calendar day changes.
    return juce::Time::getCurrentTime().formatted ("%Y-%m-%d");
}

bool isDottedVersion (const juce::String& text)
{
    if (text.isEmpty() || text.length() > maxVersionLength)
        return false;

    for (const auto& part : splitAtDots (text))
        if (part.isEmpty() || ! part.containsOnly ("0123456789"))
            return false;
    return true;
}

//==============================================================================
juce::String UpdateChecker::defaultFeedUrl()
{
    return juce::String (OVELIN_SITE_URL) + feedPath;
}

UpdateChecker::UpdateChecker (juce::String runningVersionToUse, juce::String feedUrlToUse)
    : juce::Thread ("Ovelin UpdateChecker"),
      runningVersion (std::move (runningVersionToUse)),
      feedUrl (std::move (feedUrlToUse))
{
}

UpdateChecker::~UpdateChecker()
{
    // The callback is cleared first, so a delivery that copies it after this point has nothing to
    // call.
    setCallback ({});
    signalThreadShouldExit();
    {
        // This uses the same lock that fetchFeed holds when it sets or clears requestInFlight, so
        // a stream can't leave scope while it is being cancelled.
        const juce::ScopedLock sl (requestLock);
        if (requestInFlight != nullptr)
            requestInFlight->cancel();
    }
    stopThread (stopTimeoutMs);
    // Drops an update that is still queued, so handleAsyncUpdate does not run for a destroyed
    // checker.
    cancelPendingUpdate();
}

void UpdateChecker::checkIfDue()
{
    int expected = 0;
    // Only the first call anywhere sees 0 and swaps it to 1; every later call returns at once.
    if (! runOnce.compare_exchange_strong (expected, 1))
        return;

    // A failed check stores no date, so a later checker on the same day tries again.
    if (loadLastUpdateCheckDate() != todayDateString())
        startThread();
}

void UpdateChecker::setCallback (ResultCallback newCallback)
{
    // Replaced, and the previous one destroyed, under the lock that guards the delivery's copy.
    const juce::ScopedLock sl (callbackLock);
    callback = std::move (newCallback);
}

bool UpdateChecker::isUpdateAvailableFromCache() const
{
    const auto known = getLatestKnownVersion();
    return known.isNotEmpty() && compareVersions (known, runningVersion) > 0;
}

juce::String UpdateChecker::getLatestKnownVersion() const
{
    return loadLatestKnownVersion();
}

juce::MemoryBlock UpdateChecker::fetchFeed()
{
    juce::WebInputStream stream (juce::URL (feedUrl), false);
    stream.withConnectionTimeout (requestTimeoutMs).withNumRedirectsToFollow (0);

    {
        const juce::ScopedLock sl (requestLock);
        // Checking the exit flag under the lock means either the destructor finds the stream and
        // cancels it, or the worker sees the flag here and never connects.
        if (threadShouldExit())
            return {};
        requestInFlight = &stream;
    }

    // One byte more than the cap tells a body that is too long from one that just fits.
    juce::MemoryBlock body;
    if (stream.connect (nullptr) && ! threadShouldExit())
    {
        char buffer[4096];
        while (! threadShouldExit() && body.getSize() <= (size_t) maxFeedBytes)
        {
            // With 65000 bytes already read, wanted is 65537 − 65000 = 537, so the reads never
            // exceed the cap plus one.
            const auto wanted = juce::jmin ((int) sizeof (buffer), maxFeedBytes + 1 - (int) body.getSize());
            const auto got = stream.read (buffer, wanted);
            if (got <= 0)
                break;
            body.append (buffer, (size_t) got);
        }
    }

    {
        const juce::ScopedLock sl (requestLock);
        // The pointer is cleared before the stream leaves scope, so the destructor never cancels a
        // destroyed stream.
        requestInFlight = nullptr;
    }

    if (threadShouldExit() || body.getSize() > (size_t) maxFeedBytes)
        return {};
    return body;
}

void UpdateChecker::run()
{
    const auto body = fetchFeed();
    // An empty body counts as a failure, just like an exit request.
    if (threadShouldExit() || body.isEmpty())
        return;

    // The bytes go to the checked JSON reader as they came; no text is built before it.
    const auto version = versionFromFeed ({ static_cast<const char*> (body.getData()), body.getSize() });
    if (! isDottedVersion (version))
        return; // nothing stored: the next processor checks again

    // The result is stored before it is delivered, so cache readers see it as soon as it arrives.
    saveUpdateCheckResult (todayDateString(), version);

    {
        const juce::ScopedLock sl (resultLock);
        latestVersion = version;
        updateAvailable = compareVersions (version, runningVersion) > 0;
    }
    // The result is delivered later on the message thread through handleAsyncUpdate.
    triggerAsyncUpdate();
}

void UpdateChecker::handleAsyncUpdate()
{
    juce::String version;
    bool available = false;
    {
        const juce::ScopedLock sl (resultLock);
        version = latestVersion;
        available = updateAvailable;
    }

    ResultCallback copy;
    {
        const juce::ScopedLock sl (callbackLock);
        copy = callback;
    }

    // Calling a copy outside the lock lets the callback replace or remove itself through
    // setCallback.
    if (copy)
        copy (version, available);
}
