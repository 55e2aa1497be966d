#include "engine/UpdateChecker.h"

#include "engine/SettingsStore.h"
#include "support/LocalHttpServer.h"
#include "support/TempHome.h"
#include "support/ThreadKillCounter.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <ctime>
#include <optional>

using ovelin::test::LocalHttpServer;
using ovelin::test::pumpMessagesUntil;

namespace
{
constexpr auto feedPath = "/plugins/ovelin/version.json";
constexpr auto runningVersion = "1.2.3";
// Generous: python and curl on a heavily loaded machine; a passing run takes milliseconds.
constexpr int networkTimeoutMs = 30000;

struct Delivery
{
    juce::String version;
    bool updateAvailable = false;
    bool onMessageThread = false;
};

class UpdateCheckerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        forgetChecks();
    }

    static void forgetChecks()
    {
        openSettings().remove ("lastUpdateCheckDate");
        openSettings().remove ("latestKnownVersion");
    }

    static juce::String storedDate() { return loadSettingText ("lastUpdateCheckDate"); }
    static juce::String storedVersion() { return loadSettingText ("latestKnownVersion"); }

    void serveFeed (const juce::String& body, int status = 200)
    {
        server.setRoute (feedPath, { status, body, {} });
    }

    std::unique_ptr<UpdateChecker> makeChecker (const juce::String& base)
    {
        auto checker = std::make_unique<UpdateChecker> (runningVersion, base + feedPath);
        checker->setCallback ([this] (juce::String version, bool available) {
            delivery = Delivery { version, available, juce::MessageManager::existsAndIsCurrentThread() };
        });
        return checker;
    }

    /** Runs one check to its end: the worker finished and anything it posted was delivered. */
    void runCheck (UpdateChecker& checker)
    {
        checker.checkIfDue();
        ASSERT_TRUE (checker.waitForThreadToExit (networkTimeoutMs));
        // The worker posts its result before it ends; pumping until nothing is pending
        // delivers it however busy the machine is.
        ASSERT_TRUE (pumpMessagesUntil ([&checker] { return ! checker.isUpdatePending(); }, networkTimeoutMs));
    }

    LocalHttpServer server;
    std::optional<Delivery> delivery;
};
} // namespace

TEST (CompareVersions, OrdersDottedVersionsPartByPart)
{
    struct Case { const char* a; const char* b; int expected; };
    const Case cases[] = {
        { "1.2.10", "1.2.9", 1 },  { "1.2", "1.2.0", 0 },     { "1.3", "1.2.3", 1 },
        { "1.2.3.1", "1.2.3", 1 }, { "b2.0", "1.2.3", -1 },   { "1.2.3-beta", "1.2.3", 0 },
        { "", "1.2.3", -1 },       { "1.2.3", "1.2.3", 0 },   { "1..3", "1.0.3", 0 },
        { " 2.0", "1.9", 1 },      { "-1.0", "0.0", -1 },     { "99999999999999999999999", "1", 1 },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (compareVersions (c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ (compareVersions (c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST (IsDottedVersion, AcceptsOnlyWholeNumbersJoinedByDots)
{
    for (auto* good : { "1", "1.2.3", "10.20.30.40", "0.0.1" })
        EXPECT_TRUE (isDottedVersion (good)) << good;
    for (auto* bad : { "", "1.", ".1", "1..2", "1.2.3-beta", "v1.2", "1.2 ", "<b>1</b>", "1e+300",
                       "1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17" })
        EXPECT_FALSE (isDottedVersion (bad)) << bad;
}

TEST (TodayDateString, IsTheLocalCalendarDate)
{
    // Computed through the C library, independently of JUCE's formatter.
    for (int attempt = 0; attempt < 2; ++attempt) // a midnight between the two reads retries once
    {
        const auto now = std::time (nullptr);
        std::tm local {};
        localtime_r (&now, &local);
        char expected[16];
        std::strftime (expected, sizeof (expected), "%Y-%m-%d", &local);
        if (todayDateString() == juce::String (expected))
            return;
    }
    FAIL() << todayDateString();
}

TEST_F (UpdateCheckerTest, NewerEqualAndOlderVersionsAreStoredAndDelivered)
{
    struct Case { juce::String body; juce::String stored; bool newer; };
    const Case cases[] = {
        { R"({"version":"1.3.0"})", "1.3.0", true },
        { R"({"version":"1.2.3"})", "1.2.3", false },
        { R"({"version":"1.2.2"})", "1.2.2", false },
        { R"({"version":"1.2.10","notes":"other properties are ignored"})", "1.2.10", true },
        { "{\"version\":\" \\t1.3.0 \\n\"}", "1.3.0", true }, // blanks around it are trimmed
        { R"({"version":2})", "2", true },                     // a number is turned into text
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.body);
        forgetChecks();
        delivery.reset();
        serveFeed (c.body);

        auto checker = makeChecker (server.getBaseUrl());
        runCheck (*checker);

        EXPECT_EQ (storedDate(), todayDateString());
        EXPECT_EQ (storedVersion(), c.stored);
        EXPECT_EQ (checker->getLatestKnownVersion(), c.stored);
        EXPECT_EQ (checker->isUpdateAvailableFromCache(), c.newer);
        ASSERT_TRUE (delivery.has_value());
        EXPECT_EQ (delivery->version, c.stored);
        EXPECT_EQ (delivery->updateAvailable, c.newer);
        EXPECT_TRUE (delivery->onMessageThread);
    }

    // One GET of the feed per check, nothing else.
    const auto requests = server.getRequests();
    EXPECT_EQ (requests.size(), std::size (cases));
    for (const auto& r : requests)
    {
        EXPECT_EQ (r.method, "GET");
        EXPECT_EQ (r.path, feedPath);
    }
}

TEST_F (UpdateCheckerTest, RunsAtMostOncePerDayAndOncePerChecker)
{
    serveFeed (R"({"version":"1.3.0"})");

    // A check made today: no request at all.
    saveSettingText ("lastUpdateCheckDate", todayDateString());
    {
        auto checker = makeChecker (server.getBaseUrl());
        checker->checkIfDue();
        EXPECT_FALSE (checker->isThreadRunning());
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    }
    EXPECT_TRUE (server.getRequests().empty());
    EXPECT_FALSE (delivery.has_value());

    // A check made on an earlier day: one request, however often the checker is asked.
    saveSettingText ("lastUpdateCheckDate", "2001-01-01");
    auto checker = makeChecker (server.getBaseUrl());
    checker->checkIfDue();
    checker->checkIfDue();
    ASSERT_TRUE (checker->waitForThreadToExit (networkTimeoutMs));
    checker->checkIfDue();
    EXPECT_FALSE (checker->isThreadRunning());
    pumpMessagesUntil ([this] { return delivery.has_value(); }, networkTimeoutMs);
    EXPECT_EQ (server.getRequests().size(), 1u);
    EXPECT_EQ (storedDate(), todayDateString());

    // The next processor today does not check again.
    auto next = makeChecker (server.getBaseUrl());
    next->checkIfDue();
    EXPECT_FALSE (next->isThreadRunning());
    EXPECT_EQ (server.getRequests().size(), 1u);
}

TEST_F (UpdateCheckerTest, UnusableFeedsStoreNothingAndDeliverNothing)
{
    const juce::String padding = juce::String::repeatedString (" ", UpdateChecker::maxFeedBytes);
    struct Case { const char* what; juce::String body; int status; };
    const Case cases[] = {
        { "empty body", "", 200 },
        { "not JSON", "<html>It works!</html>", 200 },
        { "array", R"(["1.3.0"])", 200 },
        { "bare string", R"("1.3.0")", 200 },
        { "no version", R"({"latest":"1.3.0"})", 200 },
        { "empty version", R"({"version":"  "})", 200 },
        { "object version", R"({"version":{"major":1}})", 200 },
        { "boolean version", R"({"version":true})", 200 },
        { "version with words", R"({"version":"1.3.0; rm -rf /"})", 200 },
        { "version with a suffix", R"({"version":"1.3.0-beta"})", 200 },
        { "over-long version", R"({"version":"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16"})", 200 },
        { "oversized body", "{\"version\":\"1.3.0\"" + padding + "}", 200 },
        { "deeply nested", juce::String::repeatedString ("[", 60000), 200 },
        { "redirect", "", 302 },
        { "not found", "", 404 },
    };

    // The redirect points at a good feed: following it would store a version.
    server.setRoute ("/elsewhere.json", { 200, R"({"version":"9.9.9"})", {} });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        delivery.reset();
        LocalHttpServer::Route route { c.status, c.body, {} };
        if (c.status == 302)
            route.headers.set ("Location", server.getBaseUrl() + "/elsewhere.json");
        server.setRoute (feedPath, route);
        const auto before = server.getRequests().size();

        auto checker = makeChecker (server.getBaseUrl());
        runCheck (*checker);

        EXPECT_EQ (server.getRequests().size(), before + 1); // it asked, once
        EXPECT_EQ (storedDate(), "");
        EXPECT_EQ (storedVersion(), "");
        EXPECT_FALSE (delivery.has_value());
    }

    // A failed check does not suppress the next one.
    serveFeed (R"({"version":"1.3.0"})");
    auto checker = makeChecker (server.getBaseUrl());
    runCheck (*checker);
    EXPECT_EQ (storedVersion(), "1.3.0");
}

TEST_F (UpdateCheckerTest, BodyOfExactlyTheCapIsRead)
{
    const juce::String head = R"({"version":"1.3.0")";
    const auto body = head + juce::String::repeatedString (" ", UpdateChecker::maxFeedBytes - head.length() - 1) + "}";
    ASSERT_EQ (body.getNumBytesAsUTF8(), (size_t) UpdateChecker::maxFeedBytes);
    serveFeed (body);

    auto checker = makeChecker (server.getBaseUrl());
    runCheck (*checker);
    EXPECT_EQ (storedVersion(), "1.3.0");
}

TEST_F (UpdateCheckerTest, ClearedCallbackDropsTheResultButStoresIt)
{
    serveFeed (R"({"version":"1.3.0"})");
    auto checker = makeChecker (server.getBaseUrl());
    checker->setCallback ({});
    runCheck (*checker);
    EXPECT_FALSE (delivery.has_value());
    EXPECT_EQ (storedVersion(), "1.3.0");
    EXPECT_TRUE (checker->isUpdateAvailableFromCache());
}

TEST_F (UpdateCheckerTest, UntrustedCertificateIsRefused)
{
    const auto dir = ovelin::test::makeScratchDir ("ovelin-ca");
    const auto certificates = ovelin::test::TestCertificates::generate (dir);
    ASSERT_TRUE (certificates.isValid());

    LocalHttpServer httpsServer (certificates);
    ASSERT_TRUE (httpsServer.isRunning());
    httpsServer.setRoute (feedPath, { 200, R"({"version":"1.3.0"})", {} });

    // The server itself is sound: a client that trusts the test authority gets the feed.
    juce::ChildProcess trustingClient;
    ASSERT_TRUE (trustingClient.start (juce::StringArray {
        ovelin::test::pythonInterpreter(), "-c",
        "import ssl,sys,urllib.request;"
        "c=ssl.create_default_context(cafile=sys.argv[1]);"
        "print(urllib.request.urlopen(sys.argv[2],context=c,timeout=10).read().decode())",
        certificates.caCert.getFullPathName(), httpsServer.getBaseUrl() + feedPath }));
    EXPECT_TRUE (trustingClient.readAllProcessOutput().contains ("1.3.0"));
    ASSERT_EQ (httpsServer.getRequests().size(), 1u);

    // The checker trusts only the system's authorities, so it refuses this server.
    auto checker = makeChecker (httpsServer.getBaseUrl());
    runCheck (*checker);

    EXPECT_EQ (httpsServer.getRequests().size(), 1u); // no request got past the handshake
    // The server logs the refused handshake in its own time, possibly after the client gave up.
    EXPECT_TRUE (pumpMessagesUntil ([&httpsServer] { return ! httpsServer.getTlsErrors().isEmpty(); }, networkTimeoutMs));
    EXPECT_EQ (storedDate(), "");
    EXPECT_EQ (storedVersion(), "");
    EXPECT_FALSE (delivery.has_value());

    dir.deleteRecursively();
}

TEST_F (UpdateCheckerTest, DestroyingDuringAHangingRequestReturnsPromptly)
{
    server.setHang (true);
    auto checker = makeChecker (server.getBaseUrl());
    checker->checkIfDue();
    ASSERT_TRUE (server.waitForRequests (1, networkTimeoutMs)); // the request is in flight

    ovelin::test::ThreadKillCounter kills;
    checker.reset();

    // The destructor gives the worker 2000 ms and then kills it; the held answer would hold it
    // for good, so only the cancelled request lets it end in time: at the server's next interim
    // answer, within 50 ms, which leaves the worker nearly two seconds to get its turn on a
    // busy machine. No wall-clock bound of the test's own: the kill count is the program's.
    EXPECT_EQ (kills.getCount(), 0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (delivery.has_value());
    EXPECT_EQ (storedDate(), "");
}
