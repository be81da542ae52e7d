/*
 * Runs in-house ad downloads against an HTTP server on loopback: ids become picture addresses,
 * answers become sprites or logged warnings, and the settings record decides whether anything is
 * requested. The server's threads answer from a table the test fills and note each target, with
 * one mutex over both. LoadImage only starts a transfer, so a test calls RunDownloads() before it
 * looks at the results. Settings and request limits are static and are reset after each fixture
 * test. The last test needs no server and checks the JPEG decoder directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include "LoopbackServer.h"
#include "platform/app/Application.h"
#include "platform/assets/JpegPicture.h"
#include "platform/core/GameObject.h"
#include "platform/net/WebRequest.h"
#include "platform/ui/Text.h"
#include "services/VexoBridge.h"
#include "services/VexoInHouseAds.h"
#include "services/VexoSettings.h"
#include "services/VexoUI.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;
using lip::test::LoopbackServer;

namespace {

using Clock = std::chrono::steady_clock;
// Needs its slash at both ends: Url() puts it straight after the port, and Serve() puts the ad
// folder and file name straight after it.
constexpr const char* kFolder = "/mobilegames/datagames/imgads/";

// Encodes an opaque picture whose red channel changes from pixel to pixel. The index is a byte
// offset in steps of 4, so red runs 0, 4, 8 up to 248, and the next one, 252 % 251, is 1.
std::string GoodJpeg(int w = 24, int h = 16) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = static_cast<uint8_t>(i % 251);
        rgba[i + 1] = 90;
        rgba[i + 2] = 200;
        rgba[i + 3] = 255;
    }
    return JpegPicture::Encode(w, h, rgba);
}

// A small JPEG whose frame header claims another size: the decoder must refuse it before decoding a pixel.
std::string JpegClaiming(int w, int h) {
    std::string bytes = GoodJpeg();
    // FF C0 marks a baseline frame header. Two length bytes and one precision byte follow the
    // marker, so the height sits at offsets 5 and 6 and the width at 7 and 8, high byte first:
    // 10000 is written as 0x27 0x10. The search starts at 2 to pass the start-of-image marker.
    size_t sof = bytes.find("\xFF\xC0", 2);
    // An empty result would be refused as "not a JPEG", so the cases that expect a size message
    // would fail visibly.
    if (sof == std::string::npos) return {};
    bytes[sof + 5] = static_cast<char>(h >> 8);
    bytes[sof + 6] = static_cast<char>(h & 255);
    bytes[sof + 7] = static_cast<char>(w >> 8);
    bytes[sof + 8] = static_cast<char>(w & 255);
    return bytes;
}

// The image host on loopback: it answers from a table keyed by the raw request target and records every target,
// and a scene object with the in-house ads pointed at it and a services UI with a toast.
class InHouseAdsTest : public ::testing::Test {
protected:
    LoopbackServer server;
    // Guards files and targets, which the handler uses on the server's threads while the test
    // fills and reads them.
    std::mutex mutex;
    // Status and body for each raw target; a target without an entry is answered with 404.
    std::map<std::string, std::pair<int, std::string>> files;
    std::vector<std::string> targets;

    // Held by pointer so that TearDown can destroy the scene at a chosen moment, before the
    // settings are reset and while the server still runs.
    std::unique_ptr<Harness> h;
    // This pointer and the next refer to components of the scene object and must not be used once
    // h is reset.
    VexoInHouseAds* ads = nullptr;
    VexoUI* ui = nullptr;

    void SetUp() override {
        // Any path at all, control characters included, reaches the handler.
        server.server().Get(R"([\s\S]*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // Noted before the lookup, so requests that end in a 404 are recorded too; several
            // tests serve nothing and rely on that.
            targets.push_back(req.target);
            auto it = files.find(req.target);
            if (it == files.end()) {
                res.status = 404;
                res.set_content("Not Found", "text/html");
                return;
            }
            res.status = it->second.first;
            res.set_content(it->second.second, "image/jpeg");
        });
        server.Start();
        WebRequest::SetTimeoutSeconds(2);
        *VexoSettings::basicSettings = {};
        h = std::make_unique<Harness>();
        GameObject* go = h->Create("Services");
        ads = go->AddComponent<VexoInHouseAds>();
        // Uses the port picked by Start(), so it has to come after it.
        ads->imglink = server.Url(kFolder);
        ui = go->AddComponent<VexoUI>();
        GameObject* toast = h->Create("Toast", go);
        ui->objToastMsg = toast;
        ui->textToastMsg = toast->AddComponent<Text>();
        // Hidden to begin with, so that an active toast later proves a failure showed it.
        toast->SetActive(false);
        h->Step();
    }
    void TearDown() override {
        h.reset();
        *VexoSettings::basicSettings = {};
        WebRequest::ResetLimits();
    }

    void Serve(const std::string& folderAndName, std::string body, int status = 200) {
        std::lock_guard lock(mutex);
        files[std::string(kFolder) + folderAndName] = {status, std::move(body)};
    }
    std::vector<std::string> Targets() {
        std::lock_guard lock(mutex);
        return targets;
    }
    // Steps in real time until every transfer is over, then a few frames more.
    void RunDownloads() {
        // The deadline keeps a transfer that never ends from hanging the whole run.
        auto deadline = Clock::now() + std::chrono::seconds(10);
        h->Step();
        while (WebRequest::activeCount() > 0 && Clock::now() < deadline) {
            h->Step();
            // Frames can pass much faster than real time; the pause lets the server and the
            // transfers get on.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        h->Step(3);
    }
};

TEST_F(InHouseAdsTest, PictureAddressesStayInsideTheImageFolder) {
    const std::string base = "https://pictures.example/mobilegames/datagames/imgads/";
    // Dots are left alone while a slash becomes %2F, so "../../etc/passwd" stays a single file
    // name below icons/. An empty id still gives an address in the folder, ".jpg".
    struct Case { const char* id; const char* file; } cases[] = {
        {"com.maker.puzzle", "com.maker.puzzle.jpg"},
        {"../../etc/passwd", "..%2F..%2Fetc%2Fpasswd.jpg"},
        {"a?b=1", "a%3Fb%3D1.jpg"},
        {"a#top", "a%23top.jpg"},
        {"a b\r\nHost: x", "a%20b%0D%0AHost%3A%20x.jpg"},
        {"", ".jpg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VexoInHouseAds::PictureAddress(base, "icons", c.id), base + "icons/" + c.file) << c.id;
}

// Every kind of bad answer leaves its record without a picture and the game running; only a good JPEG becomes a
// sprite. With a callback, a failure shows the toast and the callback still runs.
TEST_F(InHouseAdsTest, DownloadsBecomeSpritesOnlyForGoodJpegs) {
    const std::string good = GoodJpeg();
    // The 4096 is the figure that the assertion below holds big against, so the "overcap" body
    // really exceeds it.
    WebRequest::SetBodyLimits(1 << 16, 4096);
    std::string big = GoodJpeg(400, 400);
    std::string cut = GoodJpeg(60, 60);  // cut inside its picture data, past the header
    ASSERT_GT(big.size(), 4096u);
    // A status of 0 means that nothing is served, which leaves the answer to the handler's 404
    // branch. An empty reason on a failing row means that only the address part of the warning is
    // checked. The PNG bytes are built with an explicit length of 16 because they contain zeros,
    // at which a plain literal would end.
    struct Case { const char* id; std::string body; int status; bool picture; const char* why; } cases[] = {
        {"good", good, 200, true, ""},
        {"missing", "", 0, false, "HTTP 404"},
        {"truncated", cut.substr(0, cut.size() * 3 / 5), 200, false, "the JPEG data does not decode"},
        {"png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), 200, false, "not a JPEG"},
        {"huge", JpegClaiming(10000, 10000), 200, false, "the picture is 10000 x 10000, over the 4096 x 4096 limit"},
        {"overcap", big, 200, false, ""},
    };
    std::map<std::string, std::shared_ptr<InHouseAdsData>> records;
    int callbacks = 0;
    for (const auto& c : cases) {
        if (c.status) Serve(std::string("icons/") + c.id + ".jpg", c.body, c.status);
        records[c.id] = std::make_shared<InHouseAdsData>();
        // The callback counts into a local variable, so every transfer has to be over before the
        // test returns.
        ads->LoadImage(records[c.id], "icons", c.id, [&] { ++callbacks; });
    }
    RunDownloads();
    EXPECT_EQ(callbacks, static_cast<int>(std::size(cases)));
    for (const auto& c : cases) {
        const auto& sprite = records[c.id]->sprite;
        EXPECT_EQ(sprite != nullptr, c.picture) << c.id;
        if (!c.picture) {
            // The warning holds folder, file and reason in one piece, for example
            // "icons/missing.jpg: HTTP 404".
            EXPECT_TRUE(h->log().Contains(LogLevel::Warning, std::string("icons/") + c.id + ".jpg: " + c.why)) << c.id;
        }
    }
    ASSERT_NE(records["good"]->sprite, nullptr);
    EXPECT_EQ(records["good"]->sprite->texture->width(), 24);
    EXPECT_EQ(records["good"]->sprite->texture->height(), 16);
    EXPECT_EQ(records["good"]->sprite->texture->format(), TextureFormat::RGBA32);
    // The last failure's toast is the one showing.
    EXPECT_TRUE(ui->objToastMsg->activeSelf());
    // Searching backwards from position 0 is a starts-with test; whatever follows the line break
    // is left open.
    EXPECT_EQ(ui->textToastMsg->text.rfind("Image not found for \n", 0), 0u);
    h->Step();  // the game goes on
}

TEST_F(InHouseAdsTest, AFailureWithoutCallbackChangesNothing) {
    auto record = std::make_shared<InHouseAdsData>();
    // Acts as a picture loaded earlier. Comparing the pointers afterwards shows that a failed load
    // keeps it and neither clears nor replaces it.
    record->sprite = VexoBridge::ConvertTextureToSprite(std::make_shared<Texture2D>(2, 2));
    auto before = record->sprite;
    ads->LoadImage(record, "exitad", "missing", nullptr);
    RunDownloads();
    EXPECT_EQ(record->sprite, before);
    EXPECT_FALSE(ui->objToastMsg->activeSelf());
}

TEST_F(InHouseAdsTest, HostileIdsAreRequestedOnlyUnderTheImageFolder) {
    const char* ids[] = {"../../secret", "../bigadportrait/x", "a?size=9", "b#frag", "c\r\nX-Evil: 1", "d e", ".."};
    for (const char* id : ids) ads->LoadImage(std::make_shared<InHouseAdsData>(), "icons", id, nullptr);
    RunDownloads();
    auto seen = Targets();
    // Nothing is served here, yet each request is noted before its 404, so the count shows that
    // all seven ids led to a request.
    ASSERT_EQ(seen.size(), std::size(ids));
    const std::string prefix = std::string(kFolder) + "icons/";
    for (const std::string& t : seen) {
        ASSERT_EQ(t.rfind(prefix, 0), 0u) << t;
        std::string file = t.substr(prefix.size());
        // The target is the raw one, so an escaped %2F passes while a real slash, query, fragment
        // or line break is caught. The id ".." arrives as "...jpg", an ordinary file name.
        EXPECT_EQ(file.find_first_of("/?#\r\n "), std::string::npos) << t;
        EXPECT_TRUE(file.ends_with(".jpg")) << t;
    }
}

// The ads-enabled rule, and the downloads one passing notification starts: five records, then one per non-empty
// more-games piece, in order.
TEST_F(InHouseAdsTest, SettingsDecideWhetherDownloadsStart) {
    // The third row blocks the running version by an exact match. In the last row visibility 2
    // starts the downloads although the list begins with that same version.
    struct Case { int visibility; std::string disabledFor; bool starts; } cases[] = {
        {1, "", true},
        {0, "", false},
        {1, Application::version(), false},
        {2, Application::version() + ",9.9.9", true},
    };
    for (const auto& c : cases) {
        VexoSettings::basicSettings->adsVisibility = c.visibility;
        VexoSettings::basicSettings->disableAdsVersions = c.disabledFor;
        VexoSettings::basicSettings->moregamesAd = "m1";
        size_t before = WebRequest::activeCount();
        VexoSettings::GameSettingsFetchNotifies.Raise("Success");
        // Read straight after Raise with no frame in between, so the downloads have to start
        // inside the notification itself. Six is the five fixed records plus the single piece
        // "m1".
        EXPECT_EQ(WebRequest::activeCount() - before, c.starts ? 6u : 0u) << c.visibility << " " << c.disabledFor;
        EXPECT_EQ(ads->disableAds, !c.starts);
        RunDownloads();
    }
    VexoSettings::basicSettings.reset();
    VexoSettings::GameSettingsFetchNotifies.Raise("Success");  // no record: nothing happens
    EXPECT_EQ(WebRequest::activeCount(), 0u);
    // A record has to be put back, because the lines below and TearDown write through this
    // pointer.
    VexoSettings::basicSettings = std::make_shared<VexoBasicGameSettingsData>();

    ads->SetEnabled(false);  // not listening while disabled
    VexoSettings::basicSettings->adsVisibility = 1;
    VexoSettings::GameSettingsFetchNotifies.Raise("Success");
    EXPECT_EQ(WebRequest::activeCount(), 0u);
}

TEST_F(InHouseAdsTest, StartAdsFillsTheRecordsAndSplitsTheMoreGamesList) {
    // Empty pieces are dropped wherever they fall: between two bars, at either end, or as the
    // whole list.
    struct Case { const char* list; std::vector<std::string> entries; } cases[] = {
        {"com.a|com.b||com.c", {"com.a", "com.b", "com.c"}},
        {"", {}},
        {"|com.a|", {"com.a"}},
        {"com.solo", {"com.solo"}},
    };
    auto& s = *VexoSettings::basicSettings;
    s.bigAd = "big";
    s.smallAd = "small";
    s.featureAd = "feature";
    s.exitAd = "exit";
    for (const auto& c : cases) {
        {
            // Each round compares only its own requests. The inner scope gives the lock back
            // before the downloads start, since the handler needs it to answer.
            std::lock_guard lock(mutex);
            targets.clear();
        }
        s.moregamesAd = c.list;
        ads->StartAds();
        std::vector<std::string> got;
        // Read before any download has run, so the entries exist without their pictures; the exact
        // comparison also shows that a new list replaces the one from the previous round.
        for (const auto& e : ads->moregamesAdData) got.push_back(e->appId);
        EXPECT_EQ(got, c.entries) << c.list;
        RunDownloads();
        // The id "big" is requested twice, once for each orientation folder.
        std::vector<std::string> expected = {"bigadlandscape/big.jpg", "bigadportrait/big.jpg", "icons/small.jpg",
                                             "featuread/feature.jpg", "exitad/exit.jpg"};
        for (const auto& e : c.entries) expected.push_back("icons/" + e + ".jpg");
        std::vector<std::string> seen;
        for (const auto& t : Targets()) seen.push_back(t.substr(std::string(kFolder).size()));
        // Transfers may reach the server in any order, so both lists are sorted before they are
        // compared.
        std::sort(seen.begin(), seen.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(seen, expected) << c.list;
    }
    EXPECT_EQ(ads->bigAdData->appId, "big");
    EXPECT_EQ(ads->bigAdDataPortrait->appId, "big");
    EXPECT_EQ(ads->smallAdData->appId, "small");
    EXPECT_EQ(ads->featureAdData->appId, "feature");
    EXPECT_EQ(ads->exitAdData->appId, "exit");
}

TEST(JpegPictureTest, DecodesBottomRowFirstAndRefusesWhatIsNotAWholeJpeg) {
    // Top half red, bottom half blue: the texture's first row is the picture's bottom.
    const int w = 16, h = 16;
    std::vector<uint8_t> rgba(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(y * w + x) * 4];
            p[0] = y < h / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = y < h / 2 ? 0 : 255;
            p[3] = 255;
        }
    std::string error;
    auto tex = JpegPicture::Decode(JpegPicture::Encode(w, h, rgba, 95), &error);
    ASSERT_NE(tex, nullptr) << error;
    // Row 1 lies near the texture's bottom and must be blue, row 14 near its top and must be red.
    // Values above 200 are enough because JPEG is lossy and doesn't give back an exact 255.
    EXPECT_GT(tex->GetPixel32(8, 1).b, 200);
    EXPECT_GT(tex->GetPixel32(8, h - 2).r, 200);

    // 4097 is one past the limit, tried once as width and once as height. The last row opens with
    // valid JPEG markers but has only zeros behind them, so it gets past the "not a JPEG" check
    // and fails on its header.
    struct Case { std::string bytes; const char* why; } cases[] = {
        {"", "not a JPEG"},
        {"\xFF\xD8", "not a JPEG"},
        {"GIF89a....", "not a JPEG"},
        {JpegClaiming(4097, 16), "over the 4096 x 4096 limit"},
        {JpegClaiming(16, 4097), "over the 4096 x 4096 limit"},
        {std::string("\xFF\xD8\xFF\xE0", 4) + std::string(64, '\0'), "header"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JpegPicture::Decode(c.bytes, &error), nullptr) << c.why;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
    auto wide = JpegPicture::Decode(GoodJpeg(4096, 8), &error);  // the limit itself is allowed
    ASSERT_NE(wide, nullptr) << error;
    EXPECT_EQ(wide->width(), 4096);
}

}  // namespace
