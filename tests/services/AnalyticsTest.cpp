/*
 * Sends analytics events through a static front and checks what reaches the sink behind it, be it
 * a recording one or the default that appends JSON lines to a file. The installed sink is shared
 * state, so a test that installs a local one hands back nullptr before that sink goes out of
 * scope. Each test builds a Harness first, whose log shows which warnings and errors were
 * reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/app/Analytics.h"
#include "platform/app/Application.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

TEST(AnalyticsTest, RecordsInitialisationOnceAndEveryEventShape) {
    Harness h;
    RecordingAnalyticsSink sink;
    Analytics::Use(&sink);
    Analytics::Initialize();
    Analytics::Initialize();
    Analytics::NewProgressionEvent(ProgressionStatus::Start, "Level3", "GlobalLevel7");
    Analytics::NewProgressionEvent(ProgressionStatus::Complete, "MiniGame");
    Analytics::NewAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "mediation", "DoubleReward");
    Analytics::Use(nullptr);

    // Five calls were made but four events are expected: the second Initialize adds none, which
    // puts the ad event at index 3.
    ASSERT_EQ(sink.events().size(), 4u);
    EXPECT_EQ(sink.events()[0]["event"], "initialize");
    EXPECT_EQ(sink.Progressions(), (std::vector<std::string>{"start:Level3:GlobalLevel7", "complete:MiniGame"}));
    const auto& ad = sink.events()[3];
    EXPECT_EQ(ad["event"], "ad");
    EXPECT_EQ(ad["action"], "rewardReceived");
    EXPECT_EQ(ad["adType"], "rewardedVideo");
    EXPECT_EQ(ad["network"], "mediation");
    EXPECT_EQ(ad["placement"], "DoubleReward");
    EXPECT_FALSE(h.log().Contains(LogLevel::Warning, "before Initialize"));
}

TEST(AnalyticsTest, AnEventBeforeInitialisationIsKeptWithAWarning) {
    Harness h;
    RecordingAnalyticsSink sink;
    Analytics::Use(&sink);
    Analytics::NewProgressionEvent(ProgressionStatus::Fail, "Level1");
    Analytics::Use(nullptr);
    EXPECT_EQ(sink.Progressions(), (std::vector<std::string>{"fail:Level1"}));
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "before Initialize"));
}

TEST(AnalyticsTest, DefaultSinkAppendsJsonLinesInTheUserDirectory) {
    Harness h;
    // The marker file only serves to find the temporary folder; the test itself doesn't create
    // "user" beneath it.
    auto dir = h.WriteTemp("marker", "").parent_path() / "user";
    // The data path is process-wide, so it is put back before any assertion can leave the test
    // early.
    std::string saved = Application::persistentDataPath();
    Application::SetPersistentDataPath(dir.string());
    Analytics::Use(nullptr);
    Analytics::Initialize();
    Analytics::NewProgressionEvent(ProgressionStatus::Start, "Level1", "GlobalLevel1");
    Application::SetPersistentDataPath(saved);

    std::ifstream in(dir / "analytics.jsonl");
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "initialize");
    EXPECT_EQ(lines[1]["progression"], (nlohmann::json{"Level1", "GlobalLevel1"}));
}

TEST(AnalyticsTest, AnUnwritableFileIsReportedOnceAndNothingBreaks) {
    Harness h;
    auto blocker = h.WriteTemp("blocker", "a file where a folder should be");
    // The parent of this path is a regular file, so opening it fails whatever the permissions are.
    JsonLinesAnalyticsSink sink((blocker / "analytics.jsonl").string());
    sink.Write({{"event", "x"}});
    sink.Write({{"event", "y"}});
    EXPECT_EQ(h.log().Count(LogLevel::Error, "cannot write"), 1);
}

}  // namespace
