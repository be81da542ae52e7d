#include "platform/app/Application.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "BuildSettings.h"
#include "platform/app/RecordingUrlOpener.h"
#include "platform/core/Log.h"

namespace lip {

namespace {

struct AppData {
    std::optional<std::string> dataPath;
    std::optional<std::string> persistentPath;
    UrlOpener* opener = nullptr;
    bool quitRequested = false;
    int exitCode = 0;
    bool focused = true;
    bool paused = false;
};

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
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return (std::filesystem::path(xdg) / build::kProductName).string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (std::filesystem::path(home) / ".local" / "share" / build::kProductName).string();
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
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    if (s.size() > kMax) out += "...";
    return out;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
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
#ifdef LIPSTICK_ASSET_DIR
    return LIPSTICK_ASSET_DIR;
#else
    return "assets";
#endif
}
void Application::SetDataPath(std::string path) { Data().dataPath = std::move(path); }

std::string Application::persistentDataPath() {
    if (!Data().persistentPath) Data().persistentPath = DefaultPersistentPath();
    return *Data().persistentPath;
}
void Application::SetPersistentDataPath(std::string path) { Data().persistentPath = std::move(path); }

std::string Application::CheckUrl(std::string_view url) {
    constexpr size_t kMaxLength = 8192;
    if (url.empty()) return "empty URL";
    if (url.size() > kMaxLength) return "URL longer than " + std::to_string(kMaxLength) + " characters";
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) return "control character in URL";
        if (c == ' ') return "space in URL";
    }
    size_t schemeEnd;
    if (StartsWithIgnoreCase(url, "https://")) schemeEnd = 8;
    else if (StartsWithIgnoreCase(url, "http://")) schemeEnd = 7;
    else return "only http and https URLs open";
    std::string_view rest = url.substr(schemeEnd);
    size_t hostEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, hostEnd);
    // The host is what follows any user info and precedes any port.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    if (authority.empty() || authority.front() == ':') return "URL without a host";
    return {};
}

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
    Data() = AppData{};
    BuiltInOpener().Clear();
}

}  // namespace lip
