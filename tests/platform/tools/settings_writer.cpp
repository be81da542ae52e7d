// Child process for the crash test: writes settings forever and records every write that the store reported as
// committed, so the parent can kill it at any moment and check that nothing recorded was lost.
//   settings_writer <db path> <log path>
// Log lines: "open" once the store is open, then "<key> <int|float|string> <value>" per committed Set.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/SettingsStore.h"

namespace {

int g_log = -1;

// The line is on disk before the next Set starts. A kill mid-line leaves it without its newline; the test cuts
// such a torn tail before it starts the next writer.
void Record(const std::string& text) {
    std::string line = text + "\n";
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = write(g_log, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::_Exit(4);
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (fsync(g_log) != 0) std::_Exit(4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: settings_writer <db path> <log path>\n");
        return 2;
    }
    auto store = lip::SettingsStore::OpenFile(argv[1]);
    if (!store->IsPersistent()) return 3;
    g_log = open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (g_log < 0) return 4;
    Record("open");

    // Continue where the last run's shared counter stopped, so every run adds new keys and rewrites "last".
    for (int n = store->GetInt("last", 0) + 1; n > 0; ++n) {
        const std::string key = "k" + std::to_string(n);
        // Rotate through the kinds; strings vary in length so rows spill across pages.
        std::string kind, text;
        bool ok = false;
        if (n % 3 == 0) {
            kind = "int";
            text = std::to_string(n);
            ok = store->SetInt(key, n);
        } else if (n % 3 == 1) {
            kind = "float";
            float f = static_cast<float>(n) + 0.5f;
            text = std::to_string(f);
            ok = store->SetFloat(key, f);
        } else {
            kind = "string";
            text = "v" + std::to_string(n) + std::string(static_cast<size_t>(n % 200), 'x');
            ok = store->SetString(key, text);
        }
        if (!ok) return 5;
        Record(key + " " + kind + " " + text);
        if (!store->SetInt("last", n)) return 5;
        Record("last int " + std::to_string(n));
    }
    return 0;
}
