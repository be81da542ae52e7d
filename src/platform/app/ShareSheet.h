#pragma once
// The device's share sheet, behind a small interface: hand it a subject and a text, and the player shares them
// somewhere outside the game. The game never learns where, or whether; it can only watch focus leave and return.
// The built-in implementation records each share, for tests and headless runs; a window run installs the desktop
// panel (DesktopShareSheet).
#include <string>
#include <vector>

namespace lip {

struct ShareRequest {
    std::string subject;
    std::string text;
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual void Share(const ShareRequest& request) = 0;

    // The one in use; the recording one unless another was set. Set null to go back to it.
    static ShareSheet& Current();
    static void SetCurrent(ShareSheet* sheet);
};

class RecordingShareSheet final : public ShareSheet {
public:
    void Share(const ShareRequest& request) override;
    const std::vector<ShareRequest>& shared() const { return shared_; }
    void Clear() { shared_.clear(); }

private:
    std::vector<ShareRequest> shared_;
};

// The recording sheet in use when no other is set (tests read it).
RecordingShareSheet& BuiltInShareSheet();

}  // namespace lip
