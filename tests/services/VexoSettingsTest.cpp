#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "BuildSettings.h"
#include "LoopbackServer.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/app/Application.h"
#include "platform/core/GameObject.h"
#include "platform/net/ServiceAddresses.h"
#include "platform/net/WebRequest.h"
#include "services/VexoBridge.h"
#include "services/VexoMediation.h"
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

// The settings service on loopback, answering whatever the test sets, and a scene object with the bridge, the ad
// adapter (on the simulated network) and the settings component, whose defaults have a 12 s delay and ads on.
class SettingsFetchTest : public ::testing::Test {
protected:
    LoopbackServer server;
    std::mutex mutex;
    int status = 200;
    std::string answer;
    std::string receivedBody;
    std::string receivedPath;

    std::unique_ptr<SimulatedAdNetwork> net = std::make_unique<SimulatedAdNetwork>();
    std::unique_ptr<Harness> h;
    VexoSettings* settings = nullptr;
    VexoMediation* mediation = nullptr;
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
            if (text.rfind("<redirect ", 0) == 0) {
                res.set_redirect(text.substr(10, text.size() - 11), 307);
                return;
            }
            res.status = code;
            res.set_content(text, "text/html");
        };
        server.server().Post(R"(/vexo/mobile/db/(.*))", handler);
        server.Start();
        AdNetwork::Use(net.get());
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
        AdNetwork::Use(nullptr);
    }

    void Answer(int code, std::string text) {
        std::lock_guard lock(mutex);
        status = code;
        answer = std::move(text);
    }
    void AddServices(const std::string& base) {
        GameObject* go = h->Create("Services");
        go->AddComponent<VexoBridge>();
        mediation = go->AddComponent<VexoMediation>();
        settings = go->AddComponent<VexoSettings>();
        settings->gameSettingsLink = base;
        settings->jsonPrefix = R"({"basicSettings":)";
        settings->basicGameSettings.basicSettings.adsVisibility = 1;
        settings->basicGameSettings.basicSettings.delayInAds = 12;
        settings->basicGameSettings.basicSettings.bigAd = "default.big";
    }
    // Steps in real time until the fetch is over, which the notification tells.
    void RunFetch() {
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (notes.empty() && Clock::now() < deadline) {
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
    // The defaults switch ads on, so the adapter must have started the network on hearing of the fetch.
    void ExpectAdsStartedOnTheDefaults() {
        EXPECT_FALSE(mediation->disableAds);
        EXPECT_EQ(std::count(net->calls().begin(), net->calls().end(), "Init:" + std::string(build::kMediationAppKey)), 1);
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

TEST_F(SettingsFetchTest, BracketsInsideATextMemberAreKept) {
    Answer(200, R"([{"adsVisibility":1,"bigAd":"com.[maker].big","delayInAds":5}])");
    AddServices(server.Url("/vexo/mobile/db/"));
    RunFetch();
    EXPECT_EQ(notes, std::vector<std::string>{"Success"});
    EXPECT_EQ(VexoSettings::basicSettings->bigAd, "com.[maker].big");
}

// Only the service's exact answer means "no row"; a row that mentions the words is still a row.
TEST_F(SettingsFetchTest, OnlyTheExactNotFoundAnswerIsASuccessWithTheDefaults) {
    for (const char* answer : {"Not Found", "Not Found\n", " Not Found\r\n"}) {
        SCOPED_TRACE(answer);
        h.reset();
        h = std::make_unique<Harness>();
        notes.clear();
        VexoBridge::ResetStatics();
        Answer(200, answer);
        AddServices(server.Url("/vexo/mobile/db/"));
        RunFetch();
        EXPECT_EQ(notes, std::vector<std::string>{"Success"});
        ExpectDefaultsInForce();
        EXPECT_FLOAT_EQ(VexoBridge::delayInAds, 12.0f);
    }
    h.reset();
    h = std::make_unique<Harness>();
    notes.clear();
    Answer(200, R"([{"adsVisibility":1,"bigAd":"Not Found","delayInAds":7}])");
    AddServices(server.Url("/vexo/mobile/db/"));
    RunFetch();
    EXPECT_EQ(notes, std::vector<std::string>{"Success"});
    EXPECT_EQ(VexoSettings::basicSettings->bigAd, "Not Found");
    EXPECT_FLOAT_EQ(VexoBridge::delayInAds, 7.0f);
}

TEST_F(SettingsFetchTest, FailuresNotifyTheirErrorTextAndKeepTheDefaults) {
    struct Case {
        const char* name;
        int status;
        std::string answer;
        bool refused;
        const char* errorHas;
        // Nobody to reach, as on every start without a network: the error goes to the log file only, and the
        // console has one line saying so. A server that answered wrongly stays a warning.
        bool offline = false;
    } cases[] = {
        {"HTTP 500", 500, "oops", false, "HTTP 500"},
        {"connection refused", 200, kRow, true, "127.0.0.1", true},
        {"never answers", 200, "<stall>", false, "timed out"},
        {"10 MB answer", 200, std::string(10 * 1024 * 1024, '{'), false, "larger than the limit"},
        // The same server under another name stands in for another host: following would re-send the form.
        {"307 to another host", 200,
         "<redirect http://localhost:" + std::to_string(server.port()) + "/vexo/mobile/db/getgamesettings.php>", false,
         "another host"},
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
        auto errorLineAt = [&](LogLevel level) {
            for (const auto& line : h->log().Lines())
                if (line.level == level && line.text == notes[0]) return true;
            return false;
        };
        EXPECT_EQ(errorLineAt(LogLevel::Warning), !c.offline);
        EXPECT_EQ(errorLineAt(LogLevel::Debug), c.offline);
        EXPECT_EQ(h->log().Count(LogLevel::Info, "offline: playing on default settings"), c.offline ? 1 : 0);
        // An empty answer says nothing a player could use either.
        if (c.offline) {
            EXPECT_TRUE(h->log().Contains(LogLevel::Debug, "Response:"));
        }
        for (const auto& line : h->log().Lines())
            EXPECT_FALSE(line.level != LogLevel::Debug && line.text == "Response:") << "an empty answer on the console";
        ExpectDefaultsInForce();
        EXPECT_FLOAT_EQ(VexoBridge::delayInAds, 12.0f);  // failures set the delay from the defaults too
    }
    EXPECT_LT(slowestFrameMs, 100.0) << "a frame waited for the network";
}

// A broken answer is handled like a failed request: the listeners hear why, the defaults stay in force, and the
// ad adapter acts on them, so ads start. Staying silent left the network unstarted for the whole session.
TEST_F(SettingsFetchTest, AnAnswerThatDoesNotParseOrAnHttpErrorLeaveTheAdsOnTheirDefaults) {
    struct Case {
        const char* name;
        int status;
        std::string answer;
        const char* noteHas;
    } cases[] = {
        {"HTTP 500", 500, "oops", "HTTP 500"},
        {"cut short", 200, R"({"adsVisibility":1,)", "parse error"},
        {"a web page", 200, "<html>502</html>", "parse error"},
        {"words around the no-row answer", 200, "Row Not Found", "parse error"},
        {"overflowing number", 200, R"([{"delayInAds":1e400}])", "number overflow"},
        {"text that is not UTF-8", 200, "[{\"bigAd\":\"\xff\xfe\"}]", "parse error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.reset();
        h = std::make_unique<Harness>();
        notes.clear();
        net = std::make_unique<SimulatedAdNetwork>();
        AdNetwork::Use(net.get());
        VexoBridge::ResetStatics();
        Answer(c.status, c.answer);
        AddServices(server.Url("/vexo/mobile/db/"));
        RunFetch();
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_NE(notes[0], "Success");
        EXPECT_NE(notes[0].find(c.noteHas), std::string::npos) << notes[0];
        EXPECT_FALSE(h->log().Contains(LogLevel::Info, "Form upload complete!"));
        ExpectDefaultsInForce();
        EXPECT_FLOAT_EQ(VexoBridge::delayInAds, 12.0f);
        h->Step(3);
        ExpectAdsStartedOnTheDefaults();
    }
}

// The answer reaches the log as one line: line breaks cannot forge lines, terminal control sequences are
// escaped, and a long answer is cut with its size noted.
TEST_F(SettingsFetchTest, TheAnswerIsLoggedAsOneEscapedShortLine) {
    const std::string forged = "Not\n[error] forged line\r\n\x1b]0;title\x07\x1b[31mred\xc2\x9b\xff";
    struct Case {
        const char* name;
        std::string answer;
        const char* lineHas;
    } cases[] = {
        {"control characters", forged, "Not\\n[error] forged line\\r\\n\\x1B]0;title\\x07\\x1B[31mred\\xC2\\x9B\\xFF"},
        {"200 KiB", std::string(200 * 1024, 'a'), "(204800 bytes in all)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.reset();
        h = std::make_unique<Harness>();
        notes.clear();
        Answer(200, c.answer);
        AddServices(server.Url("/vexo/mobile/db/"));
        RunFetch();
        ASSERT_EQ(notes.size(), 1u);
        const LogLine* response = nullptr;
        for (const auto& line : h->log().Lines()) {
            EXPECT_EQ(line.text.find_first_of("\n\r\x1b\x07"), std::string::npos) << line.text;
            EXPECT_LT(line.text.size(), 2048u);
            EXPECT_NE(line.text.rfind("[error]", 0), 0u);
            if (line.text.rfind("Response:", 0) == 0) response = &line;
        }
        ASSERT_NE(response, nullptr);
        EXPECT_NE(response->text.find(c.lineHas), std::string::npos) << response->text;
    }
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

// One mistyped column does not cost the answer: that field keeps its default with one warning naming it, and the
// others arrive and are announced.
TEST_F(SettingsFetchTest, AMistypedFieldKeepsItsDefaultAndTheRestArrives) {
    struct Case {
        const char* field;
        std::string answer;
    } cases[] = {
        {"bigAd", R"([{"sno":"7","adsVisibility":"1","bigAd":null,"delayInAds":33,"exitAd":"com.maker.exit"}])"},
        {"delayInAds", R"([{"sno":"7","adsVisibility":"1","bigAd":"com.maker.big","delayInAds":40.5,)"
                       R"("exitAd":"com.maker.exit"}])"},
        {"adsVisibility", R"([{"sno":"7","adsVisibility":3000000000,"bigAd":"com.maker.big","delayInAds":33,)"
                          R"("exitAd":"com.maker.exit"}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        h.reset();
        h = std::make_unique<Harness>();
        notes.clear();
        net = std::make_unique<SimulatedAdNetwork>();
        AdNetwork::Use(net.get());
        VexoBridge::ResetStatics();
        Answer(200, c.answer);
        AddServices(server.Url("/vexo/mobile/db/"));
        RunFetch();
        ASSERT_EQ(notes, std::vector<std::string>{"Success"});
        const auto& got = *VexoSettings::basicSettings;
        const std::string field = c.field;
        EXPECT_EQ(got.bigAd, field == "bigAd" ? "default.big" : "com.maker.big");
        EXPECT_EQ(got.delayInAds, field == "delayInAds" ? 12 : 33);
        EXPECT_EQ(got.exitAd, "com.maker.exit");
        int warnings = 0;
        for (const auto& line : h->log().Lines())
            if (line.level == LogLevel::Warning && line.text.find("\"" + field + "\"") != std::string::npos) ++warnings;
        EXPECT_EQ(warnings, 1);
    }
}

// Hostile answers through the parse: each loads cleanly or is refused with the parser's message; none crashes
// and none wraps a number round.
TEST(SettingsAnswerTest, HostileAnswersLoadOrAreRefused) {
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += R"({"x":)";
    deep += "1" + std::string(20000, '}');
    std::string wide = R"([{"delayInAds":8)";
    for (int i = 0; i < 22000; ++i) wide += ",\"m" + std::to_string(i) + "\":" + std::to_string(i);
    wide += "}]";
    struct Case {
        const char* name;
        std::string answer;
        bool loads;
        int delay;  // when it loads
    } cases[] = {
        // Copying a value that deep would recurse 20,000 times in the JSON library: refused, like a file.
        {"20,000 levels deep in an unknown member", R"([{"delayInAds":3,"deep":)" + deep + "}]", false, 0},
        {"22,000 members", wide, true, 8},
        {"a repeated member: the last one counts", R"([{"delayInAds":3,"delayInAds":4}])", true, 4},
        {"NUL inside a text", std::string(R"([{"delayInAds":2,"bigAd":"a)") + '\0' + R"(b"}])", false, 0},
        {"escaped NUL inside a text", R"([{"delayInAds":2,"bigAd":"a\u0000b"}])", true, 2},
        // Out of range: never wrapped round; the field keeps its value and the answer is read.
        {"2^64 - 41, which wrapped round to -41", R"([{"delayInAds":18446744073709551575}])", true, 12},
        {"2^63", R"([{"delayInAds":9223372036854775808}])", true, 12},
        {"a negative number below the 32-bit range", R"([{"delayInAds":-2147483649}])", true, 12},
        {"as text, above 2^64", R"([{"delayInAds":"18446744073709551616"}])", true, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VexoBasicGameSettings into;
        into.basicSettings.delayInAds = 12;
        std::string error;
        EXPECT_EQ(VexoSettings::ParseAnswer(R"({"basicSettings":)", c.answer, into, &error), c.loads) << error;
        EXPECT_EQ(into.basicSettings.delayInAds, c.loads ? c.delay : 12);
        if (!c.loads) {
            EXPECT_FALSE(error.empty());
        }
    }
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
