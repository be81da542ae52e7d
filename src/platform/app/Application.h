#pragma once
// Facts about the running app and requests to the outside: identity from the build settings
// (config/build_settings.json), folders, opening URLs, quitting, and the pause and focus state the window layer
// reports.
#include <string>
#include <string_view>

namespace lip {

class UrlOpener;

class Application {
public:
    static std::string identifier();
    static std::string version();
    static std::string productName();
    static bool isEditor() { return false; }
    static std::string platformName();  // "Linux" on the desktop build

    // The read-only game data (assets). Defaults to the folder beside the program or the installed one
    // (platform/core/AssetFolder.h); `--assets DIR` sets it.
    static std::string dataPath();
    static void SetDataPath(std::string path);
    // Where the game may write (settings store, saved records). `--user-dir` sets it; by default
    // $XDG_DATA_HOME/<productName>, else ~/.local/share/<productName>. Creating it is the caller's job.
    static std::string persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // That default, read from the environment now: what a run without `--user-dir` uses.
    static std::string defaultPersistentDataPath();

    // Only http and https URLs with a host, no spaces and no control characters are handed to the opener;
    // anything else is logged and refused. Returns whether the URL was handed on.
    static bool OpenURL(std::string_view url);
    // Why a URL would be refused; empty when it is acceptable.
    static std::string CheckUrl(std::string_view url);
    // The opener must outlive its use; null restores the built-in recording opener (the headless default).
    static void SetUrlOpener(UrlOpener* opener);
    static UrlOpener& urlOpener();

    // The engine reads the flag and ends the loop; nothing stops at once.
    static void Quit(int exitCode = 0);
    static bool quitRequested();
    static int exitCode();
    static void ResetQuit();

    static bool isFocused();
    static void SetFocused(bool focused);
    static bool isPaused();
    static void SetPaused(bool paused);

    // Every setting back to its start value, the built-in recorder emptied (tests).
    static void Reset();
};

}  // namespace lip
