#include "services/GooglePlayRate.h"

#include "platform/core/Engine.h"
#include "services/VexoBridge.h"

namespace lip {

LIP_REGISTER_COMPONENT(GooglePlayRate)

namespace {
// A review that sends the player to the store goes to the game's own store page.
struct StorePage {
    StorePage() { StoreReview::openStorePage() = [] { VexoBridge::Rate(); }; }
} const kStorePage;
}  // namespace

void GooglePlayRate::Start() { StartRoutine(Review()); }

Routine GooglePlayRate::Review() {
    _reviewManager = &StoreReview::Current();
    std::optional<ReviewInfo> info = _reviewManager->RequestReviewFlow();
    // The store answers asynchronously; the flow goes on a frame later, as it would on a phone.
    co_await NextFrame();
    if (info) {
        _reviewManager->LaunchReviewFlow(*info);
        co_await NextFrame();
        co_await WaitWhile([review = _reviewManager] { return review->flowRunning(); });
    }
    finished_ = true;
}

}  // namespace lip
