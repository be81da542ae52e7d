#pragma once
// The desktop's stand-ins for the phone's share sheet and store review dialog: small panels drawn by the GUI pass
// of a window run. Add them to the engine before the window starts, so they draw before the pass closes its frame;
// while one is open the window keeps the player's input from the game (Window::panelOpen).
//
// The share panel shows the invitation with "Copy" (to the system clipboard) and "Close". Opening it counts as
// leaving the app and closing it as coming back: both are posted as the window's own focus events, so they reach
// the game, and a recording, between frames like a real focus change.
//
// The review panel asks "Enjoying the game?" with five stars and "Not now". Four or five stars open the game's store
// page (StoreReview::openStorePage); nothing is stored either way.
#include <string>

#include "platform/app/ShareSheet.h"
#include "platform/core/Math.h"
#include "platform/app/StoreReview.h"
#include "platform/core/EngineServices.h"

namespace lip {

class DesktopShareSheet final : public ShareSheet, public EngineSystem {
public:
    void Share(const ShareRequest& request) override;
    void OnGui() override;

    bool open() const { return open_; }
    const ShareRequest& request() const { return request_; }
    // The panel's buttons.
    void Copy();
    void Close();
    bool copied() const { return copied_; }
    // Where the panel is drawn: screen pixels from the top-left, for the current screen size.
    static Rect CardRect();
    static Rect CopyRect();
    static Rect CloseRect();

private:
    ShareRequest request_;
    bool open_ = false;
    bool copied_ = false;
};

class DesktopStoreReview final : public StoreReview, public EngineSystem {
public:
    std::optional<ReviewInfo> RequestReviewFlow() override;
    void LaunchReviewFlow(const ReviewInfo& info) override;
    bool flowRunning() const override { return open_; }
    void OnGui() override;

    bool open() const { return open_; }
    // The panel's buttons: 1 to 5 stars, or 0 for "Not now".
    void Answer(int stars);
    static Rect CardRect();
    static Rect StarRect(int stars);  // 1 to 5
    static Rect NotNowRect();

private:
    int requests_ = 0;
    bool open_ = false;
};

}  // namespace lip
