#include "engine/AnalyticsManager.h"
#include "engine/OvelinAudioProcessor.h"

#include "engine/SettingsStore.h"
#include "support/LocalHttpServer.h"
#include "support/ThreadKillCounter.h"

#include <gtest/gtest.h>

using ovelin::test::LocalHttpServer;
using ovelin::test::RecordedRequest;

namespace
{
constexpr auto collectPath = "/mp/collect";
constexpr auto feedPath = "/plugins/ovelin/version.json";
// Test keys of the documented forms; any value works against the local server.
constexpr auto testMeasurementId = "G-TEST123456";
constexpr auto testApiSecret = "AbCdEfGhIjKlMnOpQrStUv";
// Generous: python and curl on a heavily loaded machine; a passing run takes milliseconds.
constexpr int networkTimeoutMs = 30000;

using Params = std::vector<std::pair<juce::String, juce::String>>;

class AnalyticsManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.isRunning());
        for (auto* key : { "analyticsConsent", "analyticsClientId", "analyticsMeasurementId", "analyticsApiSecret" })
            openSettings().remove (key);
    }

    static void setConsent (bool on) { saveAnalyticsConsent (on); }
    static void setKeys (const juce::String& id, const juce::String& secret)
    {
        auto settings = openSettings();
        settings.setText (SettingsKeys::analyticsMeasurementId, id);
        settings.setText (SettingsKeys::analyticsApiSecret, secret);
    }
    static juce::String storedClientId() { return loadSettingText ("analyticsClientId"); }

    std::unique_ptr<AnalyticsManager> makeManager()
    {
        return std::make_unique<AnalyticsManager> (juce::AudioProcessor::wrapperType_VST3, server.getBaseUrl() + collectPath);
    }

    NetworkEndpoints localEndpoints() const
    {
        return { server.getBaseUrl() + feedPath, server.getBaseUrl() + collectPath };
    }

    /** Checks one recorded request against the document the collection service expects and
        returns its client identifier. */
    static juce::String expectEvent (const RecordedRequest& r, const juce::String& name, const Params& params)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (r.method, "POST");
        EXPECT_EQ (r.path, collectPath);
        EXPECT_TRUE (r.query.startsWith ("measurement_id=")); // then api_secret
        EXPECT_EQ (r.queryValue ("measurement_id"), testMeasurementId);
        EXPECT_EQ (r.queryValue ("api_secret"), testApiSecret);
        EXPECT_EQ (r.headers.getValue ("Content-Type", {}), "application/json");
        EXPECT_FALSE (r.body.contains (testApiSecret));

        // Nothing before or after the document.
        EXPECT_TRUE (r.body.startsWith ("{") && r.body.endsWith ("}")) << r.body;
        const auto document = juce::JSON::parse (r.body);
        EXPECT_TRUE (document.isObject()) << r.body;

        auto* root = document.getDynamicObject();
        if (root == nullptr)
            return {};
        const auto& members = root->getProperties();
        EXPECT_EQ (members.size(), 2);
        EXPECT_EQ (members.getName (0).toString(), "client_id");
        EXPECT_EQ (members.getName (1).toString(), "events");

        const auto* events = document["events"].getArray();
        EXPECT_TRUE (events != nullptr && events->size() == 1);
        if (events == nullptr || events->isEmpty())
            return {};
        const auto& event = events->getReference (0);
        EXPECT_EQ (event["name"].toString(), name);

        auto* sentParams = event["params"].getDynamicObject();
        EXPECT_NE (sentParams, nullptr); // an object, empty when the event has no parameters
        if (sentParams == nullptr)
            return {};
        const auto& sent = sentParams->getProperties();
        EXPECT_EQ (sent.size(), (int) params.size());
        for (int i = 0; i < juce::jmin (sent.size(), (int) params.size()); ++i)
        {
            EXPECT_EQ (sent.getName (i).toString(), params[(size_t) i].first);
            EXPECT_TRUE (sent.getValueAt (i).isString());
            EXPECT_EQ (sent.getValueAt (i).toString(), params[(size_t) i].second);
        }
        return document["client_id"].toString();
    }

    /** 32 lower-case hex digits of a random (version 4, RFC 4122 variant) UUID. */
    static bool isClientId (const juce::String& id)
    {
        return id.length() == 32 && id.containsOnly ("0123456789abcdef")
               && id[12] == '4' && juce::String ("89ab").containsChar (id[16]);
    }

    LocalHttpServer server;
};
} // namespace

TEST_F (AnalyticsManagerTest, SendsOnePostPerEventInOrderUnderOneClientId)
{
    setConsent (true);
    setKeys (testMeasurementId, testApiSecret);
    // Answers held back, so that later events queue up behind the request in flight.
    server.setAnswerDelay (150);

    auto manager = makeManager();
    EXPECT_EQ (manager->getThreadName(), "AnalyticsManager");
    manager->trackEvent (AnalyticsEvent ("editor_opened"));
    manager->trackEvent (AnalyticsEvent ("preset_loaded").with ("name", "Mix \"bus\" / ü"));
    manager->trackEvent (AnalyticsEvent ("channel_mode_changed").with ("mode", "Left/Right"));
    manager->trackEvent (AnalyticsEvent ("custom").with ("b", "1").with ("a", "2").with ("B", "3"));

    ASSERT_TRUE (server.waitForRequests (5, networkTimeoutMs));
    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 5u);

    const juce::StringArray ids {
        expectEvent (requests[0], "plugin_loaded", { { "version", "1.2.3" }, { "os", "Unknown OS" }, { "format", "VST3" } }),
        expectEvent (requests[1], "editor_opened", {}),
        expectEvent (requests[2], "preset_loaded", { { "name", "Mix \"bus\" / ü" } }),
        expectEvent (requests[3], "channel_mode_changed", { { "mode", "Left/Right" } }),
        // Setting a parameter again (in any case) keeps its place and takes the new value.
        expectEvent (requests[4], "custom", { { "b", "3" }, { "a", "2" } }),
    };

    EXPECT_TRUE (isClientId (ids[0])) << ids[0];
    for (const auto& id : ids)
        EXPECT_EQ (id, ids[0]);
    EXPECT_EQ (storedClientId(), ids[0]);

    // A later instance (or program start) sends the same identifier.
    manager.reset();
    server.setAnswerDelay (0);
    auto later = makeManager();
    ASSERT_TRUE (server.waitForRequests (6, networkTimeoutMs));
    EXPECT_EQ (expectEvent (server.getRequests()[5], "plugin_loaded",
                            { { "version", "1.2.3" }, { "os", "Unknown OS" }, { "format", "VST3" } }),
               ids[0]);
}

TEST_F (AnalyticsManagerTest, WithoutConsentNothingIsQueuedOrCreated)
{
    setKeys (testMeasurementId, testApiSecret);
    auto manager = makeManager(); // "plugin_loaded" without consent
    manager->trackEvent (AnalyticsEvent ("editor_opened"));
    EXPECT_EQ (storedClientId(), "");

    // Events are sent in order, so once a later event arrives nothing earlier is still to come.
    setConsent (true);
    manager->trackEvent (AnalyticsEvent ("marker"));
    ASSERT_TRUE (server.waitForRequests (1, networkTimeoutMs));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    const auto requests = server.getRequests();
    ASSERT_EQ (requests.size(), 1u);
    expectEvent (requests[0], "marker", {});
}

TEST_F (AnalyticsManagerTest, WithoutBothKeysNothingIsSent)
{
    setConsent (true);
    const std::pair<const char*, const char*> keySets[] = { { "", "" }, { testMeasurementId, "" }, { "", testApiSecret } };
    for (const auto& [id, secret] : keySets)
    {
        SCOPED_TRACE (juce::String (id) + "/" + secret);
        setKeys (id, secret);
        auto manager = makeManager();
        manager->trackEvent (AnalyticsEvent ("editor_opened"));
        // No positive signal exists for "nothing sent"; give the worker ample time to do wrong.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    }
    EXPECT_TRUE (server.getRequests().empty());
    EXPECT_EQ (storedClientId(), "");
}

TEST_F (AnalyticsManagerTest, WithdrawnConsentDropsQueuedEvents)
{
    setConsent (true);
    setKeys (testMeasurementId, testApiSecret);
    // The answer is held until the two events are queued and consent is withdrawn.
    server.setHang (true);

    auto manager = makeManager();
    ASSERT_TRUE (server.waitForRequests (1, networkTimeoutMs)); // "plugin_loaded" in flight
    manager->trackEvent (AnalyticsEvent ("editor_opened"));
    manager->trackEvent (AnalyticsEvent ("view_mode_changed").with ("mode", "Waterfall"));
    setConsent (false);
    server.setHang (false);

    // No positive signal exists for "nothing sent"; give the worker ample time to do wrong.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
    ASSERT_EQ (server.getRequests().size(), 1u);
    expectEvent (server.getRequests()[0], "plugin_loaded",
                 { { "version", "1.2.3" }, { "os", "Unknown OS" }, { "format", "VST3" } });
}

TEST_F (AnalyticsManagerTest, DestroyingDuringAHangingRequestReturnsPromptlyAndDropsTheQueue)
{
    setConsent (true);
    setKeys (testMeasurementId, testApiSecret);
    server.setHang (true);

    auto manager = makeManager();
    ASSERT_TRUE (server.waitForRequests (1, networkTimeoutMs)); // "plugin_loaded" in flight
    for (int i = 0; i < 3; ++i)
        manager->trackEvent (AnalyticsEvent ("editor_opened"));

    ovelin::test::ThreadKillCounter kills;
    manager.reset();

    // The destructor gives the worker 2000 ms and then kills it; only a cancelled request ends
    // it sooner: at the server's next interim answer, within 50 ms (see local_http_server.py).
    // The kill count is that bound of the program's; the test adds no wall-clock bound.
    EXPECT_EQ (kills.getCount(), 0);
    server.setHang (false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (server.getRequests().size(), 1u);
}

TEST (AnalyticsNames, FormatsAndOperatingSystems)
{
    using P = juce::AudioProcessor;
    const std::pair<P::WrapperType, const char*> formats[] = {
        { P::wrapperType_VST3, "VST3" },           { P::wrapperType_AudioUnit, "AU" },
        { P::wrapperType_AAX, "AAX" },             { P::wrapperType_Standalone, "Standalone" },
        { P::wrapperType_Undefined, "Unknown" },   { P::wrapperType_VST, "Unknown" },
        { P::wrapperType_LV2, "Unknown" },
    };
    for (const auto& [type, name] : formats)
        EXPECT_EQ (AnalyticsManager::formatName (type), name);

    // This build runs on Linux, which the reported names do not cover.
    EXPECT_EQ (AnalyticsManager::operatingSystemName(), "Unknown OS");
}

// The processor owns both worker threads: it starts them, reports its events and stops them.
TEST_F (AnalyticsManagerTest, ProcessorChecksOnceADayAndReportsLoadAndEditor)
{
    setConsent (true);
    setKeys (testMeasurementId, testApiSecret);
    openSettings().remove (SettingsKeys::lastUpdateCheckDate);
    server.setRoute (feedPath, { 200, R"({"version":"1.3.0"})", {} });
    // Test executables are no plug-in wrapper, so the processor reports no known format.
    const Params loaded { { "version", "1.2.3" }, { "os", "Unknown OS" }, { "format", "Unknown" } };

    {
        OvelinAudioProcessor processor (localEndpoints());
        ASSERT_TRUE (ovelin::test::pumpMessagesUntil ([&] { return processor.updateChecker.getLatestKnownVersion().isNotEmpty(); },
                                                      networkTimeoutMs));
        EXPECT_TRUE (processor.updateChecker.isUpdateAvailableFromCache());

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_TRUE (server.waitForRequests (3, networkTimeoutMs));
    }
    {
        OvelinAudioProcessor later (localEndpoints()); // checked today: no second feed request
        ASSERT_TRUE (server.waitForRequests (4, networkTimeoutMs));
    }

    std::vector<RecordedRequest> feed, posts;
    for (const auto& r : server.getRequests())
        (r.method == "GET" ? feed : posts).push_back (r);
    ASSERT_EQ (feed.size(), 1u);
    EXPECT_EQ (feed[0].path, feedPath);
    ASSERT_EQ (posts.size(), 3u);
    expectEvent (posts[0], "plugin_loaded", loaded);
    expectEvent (posts[1], "editor_opened", {});
    expectEvent (posts[2], "plugin_loaded", loaded);
}

TEST_F (AnalyticsManagerTest, DestroyingTheProcessorDuringHangingRequestsStopsBothWorkersPromptly)
{
    setConsent (true);
    setKeys (testMeasurementId, testApiSecret);
    openSettings().remove (SettingsKeys::lastUpdateCheckDate);
    server.setHang (true);

    auto processor = std::make_unique<OvelinAudioProcessor> (localEndpoints());
    ASSERT_TRUE (server.waitForRequests (2, networkTimeoutMs)); // the feed and "plugin_loaded" in flight
    // Queued behind them, as opening an editor queues it. Not through a real editor, which can
    // take seconds to build on a busy machine: here the processor is destroyed within
    // milliseconds of the requests reaching the server.
    processor->analytics->trackEvent (AnalyticsEvent ("editor_opened"));

    ovelin::test::ThreadKillCounter kills;
    processor.reset();

    // The workers stop one after the other, the update checker first, each at the server's next
    // interim answer (within 50 ms) after its request was cancelled. Without the cancellation
    // each would be held 2000 ms and then killed: no kill is the proof, and unlike a wall-clock
    // bound on the whole it leaves each worker nearly two seconds to get its turn.
    EXPECT_EQ (kills.getCount(), 0);
    EXPECT_EQ (loadSettingText (SettingsKeys::lastUpdateCheckDate), "");
    server.setHang (false);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (server.getRequests().size(), 2u); // the queued "editor_opened" was dropped
}
