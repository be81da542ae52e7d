#pragma once
// The store's in-app review flow, behind a small interface: request a flow, then launch it with what the request
// returned. The store alone decides whether a dialog shows, so the game learns nothing either way. The built-in
// implementation records the requests and launches, for tests and headless runs; a window run installs the desktop
// panel (DesktopStoreReview); FailingStoreReview refuses every request.
#include <functional>
#include <optional>
#include <string>

namespace lip {

struct ReviewInfo {
    std::string token;
};

class StoreReview {
public:
    virtual ~StoreReview() = default;
    // Empty when the request failed.
    virtual std::optional<ReviewInfo> RequestReviewFlow() = 0;
    virtual void LaunchReviewFlow(const ReviewInfo& info) = 0;
    // While a launched flow is still in front of the player.
    virtual bool flowRunning() const { return false; }

    // What a review that wants the game's store page opens; the services layer sets it.
    static std::function<void()>& openStorePage();

    // The one in use; the recording one unless another was set. Set null to go back to it.
    static StoreReview& Current();
    static void SetCurrent(StoreReview* review);
};

class RecordingStoreReview final : public StoreReview {
public:
    std::optional<ReviewInfo> RequestReviewFlow() override;
    void LaunchReviewFlow(const ReviewInfo& info) override;

    int requests = 0;
    int launches = 0;
};

class FailingStoreReview final : public StoreReview {
public:
    std::optional<ReviewInfo> RequestReviewFlow() override;
    void LaunchReviewFlow(const ReviewInfo& info) override;

    int requests = 0;
    int launches = 0;
};

}  // namespace lip
