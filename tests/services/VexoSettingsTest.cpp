#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "LoopbackServer.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/net/WebRequest.h"
#include "services/VexoBridge.h"
#include "services/VexoSettings.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;
using lip::test::LoopbackServer;

namespace {

using Clock = std::chrono::steady_clock;

const char* kRow = R"({"sno":"7","adsVisibility":"1","packageName":"com.lipstickrush.game","bigAd":"com.maker.big",)"
                   R"("smallAd":"","featureAd":"","exitAd":"com.maker.exit","moregamesAd":"a|b","disableAdsVersions":"",)"
                   R"("delayInAds":40,"adsNetworkPriority":1})";

// The settings service on loopback, answering whatever the test sets, and a scene object with the bridge and the
// settings component, whose defaults have a 12 s delay.
class SettingsFetchTest : public ::testing::Test {
protected:
    LoopbackServer server;
    std::mutex mutex;
    int status = 200;
    std::string answer;
    std::string receivedBody;
    std::string receivedPath;

    std::unique_ptr<Harness> h;
    VexoSettings* settings = nullptr;
    std::vector<std::string> notes;
    int token = 0;
    double slowestFrameMs = 0;

    void SetUp() override {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            int code;
            std::string text;
            {
                std::lock_guard lock(mutex);
                receivedBody = req.body;
                receivedPath = req.path;
                code = status;
                text = answer;
            }
            if (text == "<stall>") {
                server.Stall();
                return;
            }
            res.status = code;
            res.set_content(text, "text/html");
        };
        server.server().Post(R"(/vexo/mobile/db/(.*))", handler);
        server.Start();
        WebRequest::SetTimeoutSeconds(0.5);
        VexoBridge::ResetStatics();
        token = VexoSettings::GameSettingsFetchNotifies.Add([this](const std::string& t) { notes.push_back(t); });
        h = std::make_unique<Harness>();
    }
    void TearDown() override {
        h.reset();
        VexoSettings::GameSettingsFetchNotifies.Remove(token);
        *VexoSettings::basicSettings = {};
        VexoBridge::ResetStatics();
        ServiceAddresses::SetSettingsBase("");
        WebRequest::ResetLimits();
    }

    void Answer(int code, std::string text) {
        std::lock_guard lock(mutex);
        status = code;
        answer = std::move(text);
    }
    void AddServices(const std::string& base) {
        GameObject* go = h->Create("Services");
        go->AddComponent<VexoBridge>();
        settings = go->AddComponent<VexoSettings>();
        settings->gameSettingsLink = base;
        settings->jsonPrefix = R"({"basicSettings":)";
        settings->basicGameSettings.basicSettings.adsVisibility = 1;
        settings->basicGameSettings.basicSettings.delayInAds = 12;
        settings->basicGameSettings.basicSettings.bigAd = "default.big";
    }
    // Steps in real time until the fetch is over: a notification, or an error line for an answer that does not
    // parse.
    void RunFetch() {
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (notes.empty() && !h->log().Contains(LogLevel::Error, "does not parse") && Clock::now() < deadline) {
            auto start = Clock::now();
            h->Step();
            slowestFrameMs = std::max(slowestFrameMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        h->Step(3);  // nothing more comes
    }
    void ExpectDefaultsInForce() {
        ASSERT_NE(VexoSettings::basicSettings, nullptr);
        EXPECT_EQ(VexoSettings::basicSettings->delayInAds, 12);
        EXPECT_EQ(VexoSettings::basicSettings->bigAd, "default.big");
    }
};

TEST_F(SettingsFetchTest, AOneRowArrayAnswerIsLoadedAndTheBridgeTakesItsDelay) {
    Answer(200, std::string("[") + kRow + "]");
    AddServices(server.Url("/vexo/mobile/db/"));
    h->Step();
    ExpectDefaultsInForce();  // from the first frame, before any answer
    EXPECT_TRUE(notes.empty());
    RunFetch();
    EXPECT_EQ(notes, std::vector<std::string>{"Success"});
    EXPECT_FLOAT_EQ(VexoBridge::delayInAds, 40.0f);
    const auto& s = *VexoSettings::basicSettings;
    EXPECT_EQ(s.sno, 7);
    EXPECT_EQ(s.adsVisibility, 1);
    EXPECT_EQ(s.exitAd, "com.maker.exit");
    EXPECT_EQ(s.moregamesAd, "a|b");
    EXPECT_EQ(s.adsNetworkPriority, 1);
    EXPECT_EQ(receivedPath, "/vexo/mobile/db/getgamesettings.php");
    EXPECT_EQ(receivedBody, "tablename=basicsettings&packageName=" + Application::identifier());
    EXPECT_TRUE(h->log().Contains(LogLevel::Info, std::string("Response:[") + kRow));
    EXPECT_TRUE(h->log().Contains(LogLevel::Info, std::string("Form upload complete! [") + kRow));
}

TEST_F(SettingsFetchTest, BracketsInsideATextMemberAreLost) {
    Answer(200, R"([{"adsVisibility":1,"bigAd":"com.[maker].big","delayInAds":5}])");
    AddServices(server.Url("/vexo/mobile/db/"));
    RunFetch();
    EXPECT_EQ(notes, std::vector<std::string>{"Success"});
    EXPECT_EQ(VexoSettings::basicSettings->bigAd, "com.maker.big");
}

TEST_F(SettingsFetchTest, NotFoundIsASuccessWithTheDefaults) {
    Answer(200, "Row Not Found");
    AddServices(server.Url("/vexo/mobile/db/"));
    RunFetch();
    EXPECT_EQ(notes, std::vector<std::string>{"Success"});
    ExpectDefaultsInForce();
    EXPECT_FLOAT_EQ(VexoBridge::delayInAds, 12.0f);
}

TEST_F(SettingsFetchTest, FailuresNotifyTheirErrorTextAndKeepTheDefaults) {
    struct Case {
        const char* name;
        int status;
        std::string answer;
        bool refused;
        const char* errorHas;
    } cases[] = {
        {"HTTP 500", 500, "oops", false, "HTTP 500"},
        {"connection refused", 200, kRow, true, "127.0.0.1"},
        {"never answers", 200, "<stall>", false, "timed out"},
        {"10 MB answer", 200, std::string(10 * 1024 * 1024, '{'), false, "larger than the limit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.reset();
        h = std::make_unique<Harness>();
        notes.clear();
        VexoBridge::ResetStatics();
        Answer(c.status, c.answer);
        std::string base = c.refused ? "http://127.0.0.1:" + std::to_string(lip::test::ClosedPort()) + "/vexo/mobile/db/"
                                     : server.Url("/vexo/mobile/db/");
        AddServices(base);
        auto started = Clock::now();
        RunFetch();
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - started).count(), 5.0);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0], "Success");
        EXPECT_NE(notes[0].find(c.errorHas), std::string::npos) << notes[0];
        EXPECT_TRUE(h->log().Contains(LogLevel::Warning, notes[0]));
        ExpectDefaultsInForce();
        EXPECT_FLOAT_EQ(VexoBridge::delayInAds, 12.0f);  // failures set the delay from the defaults too
    }
    EXPECT_LT(slowestFrameMs, 100.0) << "a frame waited for the network";
}

TEST_F(SettingsFetchTest, AnAnswerThatDoesNotParseRaisesNothingAndLogsTheParserMessage) {
    for (const char* bad : {R"({"adsVisibility":1,)", R"({"adsVisibility":{"x":1}})", "<html>502</html>"}) {
        SCOPED_TRACE(bad);
        h.reset();
        h = std::make_unique<Harness>();
        notes.clear();
        Answer(200, bad);
        AddServices(server.Url("/vexo/mobile/db/"));
        RunFetch();
        EXPECT_TRUE(notes.empty());
        EXPECT_TRUE(h->log().Contains(LogLevel::Error, "the settings answer does not parse")) << bad;
        EXPECT_FALSE(h->log().Contains(LogLevel::Info, "Form upload complete!"));
        ExpectDefaultsInForce();
    }
    // The parser's own words are in the line.
    EXPECT_TRUE(h->log().Contains(LogLevel::Error, "parse error"));
}

TEST_F(SettingsFetchTest, TheCommandLineAddressWinsOverTheScenes) {
    Answer(200, R"([{"adsVisibility":1,"delayInAds":33}])");
    ServiceAddresses::SetSettingsBase(server.Url("/vexo/mobile/db"));  // the slash is added
    AddServices("http://127.0.0.1:1/nowhere/");
    RunFetch();
    EXPECT_EQ(notes, std::vector<std::string>{"Success"});
    EXPECT_FLOAT_EQ(VexoBridge::delayInAds, 33.0f);
    EXPECT_EQ(settings->gameSettingsLink, server.Url("/vexo/mobile/db/"));
}

TEST(SettingsAnswerTest, JoinStripAndParse) {
    VexoBasicGameSettings into;
    into.basicSettings.delayInAds = 3;
    std::string error;
    EXPECT_TRUE(VexoSettings::ParseAnswer(R"({"basicSettings":)", R"([{"delayInAds":9,"newColumn":{"a":1}}])", into, &error))
        << error;
    EXPECT_EQ(into.basicSettings.delayInAds, 9);
    EXPECT_EQ(into.basicSettings.adsVisibility, 0);  // missing members: a fresh row's values
    // Two rows lose their brackets and no longer form one object.
    EXPECT_FALSE(VexoSettings::ParseAnswer(R"({"basicSettings":)", R"([{"delayInAds":1},{"delayInAds":2}])", into, &error));
    EXPECT_EQ(into.basicSettings.delayInAds, 9);
    EXPECT_FALSE(error.empty());
}

}  // namespace
