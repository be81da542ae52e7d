#pragma once
// Opens URLs in the desktop's browser through xdg-open. The URL travels as one argument vector element of a
// directly spawned process, never through a shell, so no character in it is interpreted.
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/app/UrlOpener.h"

namespace lip {

class DesktopUrlOpener final : public UrlOpener {
public:
    // program: the launcher to run, found on PATH when it has no slash.
    explicit DesktopUrlOpener(std::string program = "xdg-open");
    ~DesktopUrlOpener() override;
    DesktopUrlOpener(const DesktopUrlOpener&) = delete;
    DesktopUrlOpener& operator=(const DesktopUrlOpener&) = delete;

    bool Open(const std::string& url) override;
    // Launchers started and not yet finished.
    size_t runningCount();

private:
    void Reap();

    std::string program_;
    std::vector<pid_t> running_;
};

}  // namespace lip
