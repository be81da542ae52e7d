/*
 * Checks the static Application state: build identity, data folders, URL filtering and opening,
 * and the quit flag. A second group runs DesktopUrlOpener against real launcher programs. Because
 * the state is shared by the whole process, the fixture resets it around each test, and tests that
 * change environment variables reset it again before asking for a path. URL tests on Application
 * go through a RecordingUrlOpener, so they can compare what was passed on without opening
 * anything.
 */
#include "platform/app/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "platform/app/DesktopUrlOpener.h"
#include "platform/app/RecordingUrlOpener.h"
#include "platform/core/Log.h"

namespace lip {
namespace {

namespace fs = std::filesystem;

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override { Application::Reset(); }
    void TearDown() override { Application::Reset(); }
};

// Restores an environment variable when the test ends.
class ScopedEnv {
public:
    // A null value means the variable must be absent for the test. The old value is copied first,
    // because the pointer from getenv may stop being valid once setenv or unsetenv runs.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the callers pass literals.
    const char* name_;
    // Empty when the variable did not exist, which differs from existing with an empty value: the
    // destructor unsets it in the first case and writes the old text back in the second.
    std::optional<std::string> old_;
};

TEST_F(ApplicationTest, IdentityComesFromTheBuildSettingsFile) {
    std::ifstream in(fs::path(LIPSTICK_TEST_DATA).parent_path().parent_path() / "config" / "build_settings.json");
    ASSERT_TRUE(in);
    auto settings = nlohmann::json::parse(in);
    EXPECT_EQ(Application::identifier(), settings.at("identifier").get<std::string>());
    EXPECT_EQ(Application::productName(), settings.at("productName").get<std::string>());
    EXPECT_EQ(Application::version(), settings.at("version").get<std::string>());
    EXPECT_FALSE(Application::isEditor());
    EXPECT_FALSE(Application::platformName().empty());
}

TEST_F(ApplicationTest, PersistentDataPathFollowsXdgThenHomeUnlessSet) {
    const std::string product = Application::productName();
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/srv/xdg");
        ScopedEnv home("HOME", "/home/tester");
        // SetUp reset the state under the old environment, so it is reset again now that both
        // variables have their test values.
        Application::Reset();
        EXPECT_EQ(Application::persistentDataPath(), "/srv/xdg/" + product);
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/dir");  // must be ignored
        ScopedEnv home("HOME", "/home/tester");
        Application::Reset();
        EXPECT_EQ(Application::persistentDataPath(), "/home/tester/.local/share/" + product);
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", "/home/tester");
        Application::Reset();
        EXPECT_EQ(Application::persistentDataPath(), "/home/tester/.local/share/" + product);
        // An explicit path wins over both variables and comes back as given, with no product name
        // appended.
        Application::SetPersistentDataPath("/tmp/run-7");
        EXPECT_EQ(Application::persistentDataPath(), "/tmp/run-7");
    }
    Application::SetDataPath("/opt/assets");
    EXPECT_EQ(Application::dataPath(), "/opt/assets");
}

TEST_F(ApplicationTest, OpenUrlPassesOnlyWebUrls) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=com.example.game", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/Path#frag", true},
        {"https://user@example.com:8443/", true},
        {"https://[::1]:8080/x", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"market://details?id=x", false},
        {"--help", false},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"http://?q=1", false},
        {"http://user@/", false},
        {"https://:80/", false},
        {"example.com", false},
        {" https://example.com", false},
        {"https://exa mple.com", false},
        {"https://example.com/\nInjected: line", false},
        {"https://example.com/\t", false},
        {"https://example.com/\x7f", false},
    };
    RecordingUrlOpener recorder;
    Application::SetUrlOpener(&recorder);
    // Collects the accepted URLs in order. The final comparison then shows that refused ones never
    // reached the opener and that accepted ones arrived unchanged, once each.
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(Application::OpenURL(c.url), c.accepted) << c.url;
        // CheckUrl returns an empty string for an acceptable URL. It runs before the log is
        // counted, so the two calls together may log just one refusal.
        EXPECT_EQ(Application::CheckUrl(c.url).empty(), c.accepted) << c.url;
        if (c.accepted) {
            expected.push_back(c.url);
            EXPECT_TRUE(log.Lines().empty());
        } else {
            // This has to be an ASSERT, since the next line reads the first log entry and needs it
            // to exist.
            ASSERT_EQ(log.Count(LogLevel::Error, "open URL refused"), 1) << c.url;
            EXPECT_EQ(log.Lines()[0].text.find('\n'), std::string::npos) << "a URL cannot forge log lines";
        }
    }
    EXPECT_EQ(recorder.opened(), expected);
}

TEST_F(ApplicationTest, HeadlessDefaultRecordsInsteadOfOpening) {
    EXPECT_TRUE(Application::OpenURL("https://example.com/a"));
    auto* recorder = dynamic_cast<RecordingUrlOpener*>(&Application::urlOpener());
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->opened(), std::vector<std::string>{"https://example.com/a"});
    Application::Reset();
    // The pointer was taken before Reset, so this holds only if Reset keeps the same recorder
    // object and empties its list. A Reset that replaced the object would leave the pointer
    // dangling.
    EXPECT_TRUE(recorder->opened().empty());
}

TEST_F(ApplicationTest, QuitRaisesAFlagUntilReset) {
    EXPECT_FALSE(Application::quitRequested());
    Application::Quit(3);
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_EQ(Application::exitCode(), 3);
    // Clears the exit code along with the flag: 3 goes back to 0.
    Application::ResetQuit();
    EXPECT_FALSE(Application::quitRequested());
    EXPECT_EQ(Application::exitCode(), 0);
}

// The launcher must get the URL as exactly one argument, untouched: nothing in it may reach a shell.
TEST(DesktopUrlOpener, PassesTheUrlAsOneArgumentWithoutAShell) {
    fs::path out = fs::temp_directory_path() / ("url-echo-" + std::to_string(::getpid()));
    // This file appears only if a shell runs one of the touch commands embedded in the URL.
    fs::path marker = fs::temp_directory_path() / ("url-echo-pwned-" + std::to_string(::getpid()));
    // A file left by an earlier run would otherwise be read as this launcher's output.
    fs::remove(out);
    ScopedEnv env("LIP_URL_ECHO_OUT", out.c_str());
    const std::string url = "https://example.com/?a=1&b=$(touch " + marker.string() + ");`touch " +
                            marker.string() + "`|x>y'\"";

    DesktopUrlOpener opener(LIPSTICK_TOOL_URL_ECHO);
    ASSERT_TRUE(opener.Open(url));
    // Open returns while the launcher may still be running, so its output can be read only after
    // the count drops to zero. The deadline turns a hung launcher into a failed test instead of an
    // endless wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (opener.runningCount() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(opener.runningCount(), 0u) << "finished launchers are reaped";

    std::ifstream in(out);
    ASSERT_TRUE(in) << "the launcher did not run";
    // The launcher's output is the argument count on one line and the argument on the next; the
    // URL holds no newline, so one getline gets it whole.
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(fs::exists(marker));
    fs::remove(out);
}

TEST(DesktopUrlOpener, MissingLauncherFailsWithAnError) {
    LogCapture log;
    DesktopUrlOpener opener("/nonexistent/launcher");
    EXPECT_FALSE(opener.Open("https://example.com"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/launcher"));
    // A bare name without a slash must also fail inside Open itself, not later in a started child.
    DesktopUrlOpener onPath("lipstick-no-such-launcher");
    EXPECT_FALSE(onPath.Open("https://example.com"));
}

}  // namespace
}  // namespace lip
