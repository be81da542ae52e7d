#pragma once
// Where Application::OpenURL sends a URL it has accepted. The desktop opener hands it to the system browser; the
// recording one keeps it, for tests and headless runs.
#include <string>

namespace lip {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // The URL has passed Application's checks. False when it could not be handed on.
    virtual bool Open(const std::string& url) = 0;
};

}  // namespace lip
