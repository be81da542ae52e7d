/*
 * Keeps the app's overrides and run state in one process-wide record that the static methods of
 * Application read and write. Paths fall back to a computed default while no override is stored,
 * and URL opening falls back to a built-in recorder while no opener is set. A URL passes the check
 * first and only then reaches the current opener. Quit, focus and pause are plain values: setting
 * one notifies nobody, so interested code has to ask for it.
 */
#include "platform/app/Application.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "BuildSettings.h"
#include "platform/app/RecordingUrlOpener.h"
#include "platform/core/AssetFolder.h"
#include "platform/core/Log.h"
#include "platform/net/UrlCheck.h"

namespace lip {

namespace {

struct AppData {
    // Empty means no override; one set to an empty string still counts as set.
    std::optional<std::string> dataPath;
    std::optional<std::string> persistentPath;
    UrlOpener* opener = nullptr;
    bool quitRequested = false;
    int exitCode = 0;
    bool focused = true;
    bool paused = false;
};

// Built on the first call, so it is ready even for another file's static initialiser.
AppData& Data() {
    static AppData d;
    return d;
}

RecordingUrlOpener& BuiltInOpener() {
    static RecordingUrlOpener recorder;
    return recorder;
}

std::string DefaultPersistentPath() {
    // XDG says relative values are to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An unset, empty or relative value falls through to HOME.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return (std::filesystem::path(xdg) / build::kProductName).string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (std::filesystem::path(home) / ".local" / "share" / build::kProductName).string();
    // With the error code, current_path reports a failure here instead of throwing, and "." takes
    // its place.
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    Log::Warning("application: neither XDG_DATA_HOME nor HOME is set; keeping data under the working directory");
    return ((ec ? std::filesystem::path(".") : cwd) / build::kProductName).string();
}

// Keeps log lines readable and single-line whatever the URL holds.
std::string Printable(std::string_view s) {
    constexpr size_t kMax = 200;
    std::string out;
    for (char ch : s.substr(0, kMax)) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20; the
        // cast lets UTF-8 text through unescaped.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            // High half first, then low half: a newline, 0x0a, comes out as the four characters
            // \x0a.
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    if (s.size() > kMax) out += "...";
    return out;
}


}  // namespace

std::string Application::identifier() { return build::kAppIdentifier; }
std::string Application::version() { return build::kAppVersion; }
std::string Application::productName() { return build::kProductName; }

std::string Application::platformName() {
#if defined(__linux__)
    return "Linux";
#elif defined(__APPLE__)
    return "macOS";
#elif defined(_WIN32)
    return "Windows";
#else
    return "Unknown";
#endif
}

std::string Application::dataPath() {
    if (Data().dataPath) return *Data().dataPath;
    return DefaultAssetFolder().string();
}
void Application::SetDataPath(std::string path) { Data().dataPath = std::move(path); }

std::string Application::persistentDataPath() {
    // The first call fixes the default, so later changes to the environment do not move the folder
    // until Reset.
    if (!Data().persistentPath) Data().persistentPath = DefaultPersistentPath();
    return *Data().persistentPath;
}
void Application::SetPersistentDataPath(std::string path) { Data().persistentPath = std::move(path); }
std::string Application::defaultPersistentDataPath() { return DefaultPersistentPath(); }

std::string Application::CheckUrl(std::string_view url) { return CheckWebUrl(url); }

bool Application::OpenURL(std::string_view url) {
    std::string why = CheckUrl(url);
    if (!why.empty()) {
        Log::Error("open URL refused (" + why + "): \"" + Printable(url) + "\"");
        return false;
    }
    return urlOpener().Open(std::string(url));
}

void Application::SetUrlOpener(UrlOpener* opener) { Data().opener = opener; }
UrlOpener& Application::urlOpener() { return Data().opener ? *Data().opener : BuiltInOpener(); }

void Application::Quit(int exitCode) {
    Data().quitRequested = true;
    Data().exitCode = exitCode;
}
bool Application::quitRequested() { return Data().quitRequested; }
int Application::exitCode() { return Data().exitCode; }
void Application::ResetQuit() {
    Data().quitRequested = false;
    Data().exitCode = 0;
}

bool Application::isFocused() { return Data().focused; }
void Application::SetFocused(bool focused) { Data().focused = focused; }
bool Application::isPaused() { return Data().paused; }
void Application::SetPaused(bool paused) { Data().paused = paused; }

void Application::Reset() {
    // This drops the opener too, so urlOpener returns the recorder again. The recorder lives
    // outside AppData and has to be emptied separately.
    Data() = AppData{};
    BuiltInOpener().Clear();
}

}  // namespace lip
