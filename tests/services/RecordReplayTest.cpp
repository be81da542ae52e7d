// Session recordings end to end: the real game records itself headless on autoplay, with its settings from a
// loopback service, and is replayed from the file, whole, edited, cut off, and from another version.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "LoopbackServer.h"

namespace {

using lip::test::LoopbackServer;

namespace fs = std::filesystem;

// An exit code of -1 means that the program couldn't be started or didn't end by a normal exit.
struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Runs the game through the shell, waits for it to end and collects its output. Error output is
// merged in, so Verdict() sees a message whichever stream it was written to. The arguments go to
// the shell unquoted, so the paths in them must contain no spaces.
Outcome Lipstick(const std::string& args) {
    Outcome r;
    std::string cmd = std::string(LIPSTICK_EXE) + " --headless " + args + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    while (fgets(buf, sizeof buf, pipe)) r.output += buf;
    // pclose gives a wait status, not an exit code; a run ended by a signal has no exit code and
    // is reported as -1.
    int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A file that can't be opened reads as empty text, so a run that wrote nothing shows up in the
// caller's search.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream is a temporary and closes with this statement, so the file is complete before a game
// process opens it.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The last line of the output that speaks for the replay.
std::string Verdict(const Outcome& r) {
    // A later matching line replaces an earlier one; with no such line the verdict stays empty.
    std::string last;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("replay:", 0) == 0 || line.rfind("lipstick:", 0) == 0) last = line;
    return last;
}

class RecordReplayTest : public ::testing::Test {
protected:
    // Two levels on autoplay from a fresh install (8000 frames cover them on any seed), recorded once for every test
    // here. No seed is given: the recording must choose and keep one.
    static void SetUpTestSuite() {
        dir = fs::path(testing::TempDir()) / ("lipstick-replay-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        server = new LoopbackServer();
        server->server().Post(R"(/vexo/mobile/db/.*)", [](const httplib::Request&, httplib::Response& res) {
            // Atomic because the handler counts on the server's threads while the tests read the
            // number.
            ++hits;
            res.set_content(R"([{"sno":"1","adsVisibility":"1","packageName":"com.lipstickrush.game","bigAd":"",)"
                            R"("smallAd":"","featureAd":"","exitAd":"","moregamesAd":"","disableAdsVersions":"",)"
                            R"("delayInAds":25,"adsNetworkPriority":0}])",
                            "application/json");
        });
        server->Start();
        // The port is known only once the server has started, so the address can't be built
        // earlier.
        settingsUrl = server->Url("/vexo/mobile/db/");
        // The result isn't checked here; the tests that use this recording first assert that its
        // exit code is 0.
        recorded = Lipstick("--autoplay --frames 8000 --settings-url " + settingsUrl + " --user-dir " +
                            (dir / "user").string() + " --record " + (dir / "two-levels.rec").string() + " --dump " +
                            (dir / "recorded.json").string());
    }
    static void TearDownTestSuite() {
        // The destructor stops the server and joins its thread.
        delete server;
        fs::remove_all(dir);
    }
    static inline fs::path dir;
    static inline Outcome recorded;
    static inline LoopbackServer* server = nullptr;
    static inline std::atomic<int> hits{0};
    static inline std::string settingsUrl;
};

TEST_F(RecordReplayTest, AnAutoplaySessionOfTwoLevelsReplaysToItsDigest) {
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    const std::string dump = Read(dir / "recorded.json");
    ASSERT_NE(dump.find("\"Level\": 3"), std::string::npos) << "the session did not finish two levels";

    // Taken before the replay, to be compared with the count after it. Without the check for more
    // than zero, that comparison would also hold for a session that never asked for its settings.
    const int served = hits;
    ASSERT_GT(served, 0) << "the session should have asked the settings service";
    Outcome replay = Lipstick("--replay " + (dir / "two-levels.rec").string());
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(Verdict(replay), "replay: matched the recording (8000 frames)");
    EXPECT_EQ(hits, served) << "a replay answers web requests from the recording and never reaches the network";

    // A later session starts from the progress the first one left; its replay must start from it too.
    ASSERT_EQ(Lipstick("--autoplay --frames 600 --settings-url " + settingsUrl + " --user-dir " +
                       (dir / "user").string() + " --record " + (dir / "later.rec").string())
                  .exitCode,
              0);
    // The recording carries the saved progress it began with, which is why the replay below is
    // given no user folder.
    EXPECT_NE(Read(dir / "later.rec").find("{\"key\":\"Level\",\"int\":3}"), std::string::npos);
    Outcome later = Lipstick("--replay " + (dir / "later.rec").string());
    EXPECT_EQ(later.exitCode, 0) << later.output;
    EXPECT_EQ(Verdict(later), "replay: matched the recording (600 frames)");
}

TEST_F(RecordReplayTest, AScriptedTripToTheChannelIsRewardedOnReturnAndReplays) {
    // A folder of its own keeps the progress of the other sessions out of this one, so the tests
    // don't depend on their order.
    const fs::path user = dir / "subscribe";
    // A first start that accepts the consent page, so the scripted one reaches the home screen.
    ASSERT_EQ(
        Lipstick("--autoplay --frames 300 --settings-url " + settingsUrl + " --user-dir " + user.string()).exitCode, 0);
    // SUBSCRIBE on the home screen, then six seconds away.
    Write(dir / "subscribe.json", R"({"events": [
        {"frame": 700, "pointer": "down", "x": 467, "y": 810}, {"frame": 701, "pointer": "up"},
        {"frame": 710, "focus": "lost"}, {"frame": 1070, "focus": "gained"}]})");
    // Focus is away from frame 710 to frame 1070, which is 360 frames or six seconds at 60 frames
    // a second. The run goes on for 30 frames after the return, so the reward is in the dump.
    Outcome run = Lipstick("--frames 1100 --input " + (dir / "subscribe.json").string() + " --settings-url " +
                           settingsUrl + " --user-dir " + user.string() + " --record " +
                           (dir / "subscribe.rec").string() + " --dump " + (dir / "subscribe-dump.json").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string dump = Read(dir / "subscribe-dump.json");
    EXPECT_NE(dump.find("\"IsSubscribeChannel\": \"true\""), std::string::npos) << dump.substr(0, 2000);
    EXPECT_NE(dump.find("\"Coins\": 1000"), std::string::npos);

    // No input file is passed: the presses and focus changes have to come from the recording.
    Outcome replay = Lipstick("--replay " + (dir / "subscribe.rec").string());
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_EQ(Verdict(replay), "replay: matched the recording (1100 frames)");
}

TEST_F(RecordReplayTest, DamagedOrForeignRecordingsAreNamedAsSuch) {
    ASSERT_EQ(recorded.exitCode, 0) << recorded.output;
    const std::string text = Read(dir / "two-levels.rec");

    // One pointer move of frame 1000 or later moved 80 pixels to the right.
    std::string edited = text;
    std::smatch m;
    // Group 1 is a frame number from 1000 to 1999 and group 2 the pointer's x. The match refers
    // into text, which therefore has to stay unchanged; the edit goes into a copy.
    std::regex move(R"(\{"f":(1\d\d\d),"input":\[\{"pointer":"move","x":([0-9.]+))");
    ASSERT_TRUE(std::regex_search(text, m, move));
    const int editedFrame = std::stoi(m[1]);
    // Positions found in text still hold in edited, as this is the first change made to the copy.
    edited.replace(static_cast<size_t>(m.position(2)), static_cast<size_t>(m.length(2)),
                   std::to_string(std::stod(m[2]) + 80));
    Write(dir / "edited.rec", edited);

    Write(dir / "cut.rec", text.substr(0, text.size() / 2));
    std::string other = text;
    // The 11 characters replaced are "version":" with its quotes and colon, so the real version
    // stays behind the new prefix: 1.2 would become 0.0.0-1.2.
    other.replace(other.find("\"version\":\""), 11, "\"version\":\"0.0.0-");
    Write(dir / "other-version.rec", other);
    // Well-formed JSON in the shape of an input script, so it must be refused for its content and
    // not for its syntax.
    Write(dir / "not-a-recording.rec", "{\"events\": []}\n");

    Outcome r = Lipstick("--replay " + (dir / "edited.rec").string());
    // Three exit codes are told apart here: 1 for a replay that diverged, 0 for one that matched
    // as far as the recording goes, and 2 for a file that isn't replayed at all.
    EXPECT_EQ(r.exitCode, 1) << r.output;
    std::smatch d;
    const std::string verdict = Verdict(r);
    ASSERT_TRUE(std::regex_search(verdict, d, std::regex(R"(diverged at frame (\d+) \(second (\d+)\))"))) << verdict;
    // Everything before the edited frame is unchanged, so a divergence reported earlier would be
    // wrong; a later one is accepted.
    EXPECT_GE(std::stoi(d[1]), editedFrame);
    // The second is the frame divided by 60 and rounded up: frame 1020 gives 1079 / 60 = 17, and
    // frame 1021 gives 1080 / 60 = 18.
    EXPECT_EQ(std::stoi(d[2]), (std::stoi(d[1]) + 59) / 60);

    r = Lipstick("--replay " + (dir / "cut.rec").string());
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(std::regex_search(Verdict(r), std::regex(R"(cut off after frame \d+ .*matched every digest)")))
        << Verdict(r);

    r = Lipstick("--replay " + (dir / "other-version.rec").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(Verdict(r).find("was recorded by Lipstick Rush 0.0.0-"), std::string::npos) << r.output;
    EXPECT_NE(Verdict(r).find("which cannot replay it"), std::string::npos) << r.output;

    r = Lipstick("--replay " + (dir / "not-a-recording.rec").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(Verdict(r).find("is not a session recording"), std::string::npos) << r.output;
}

}  // namespace
