#pragma once
// Keeps every URL it is asked to open, in order, and opens nothing.
#include <string>
#include <vector>

#include "platform/app/UrlOpener.h"

namespace lip {

class RecordingUrlOpener final : public UrlOpener {
public:
    bool Open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return opened_; }
    void Clear() { opened_.clear(); }

private:
    std::vector<std::string> opened_;
};

}  // namespace lip
