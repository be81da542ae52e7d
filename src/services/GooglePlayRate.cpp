#include "services/GooglePlayRate.h"

#include "platform/core/Engine.h"

namespace lip {

LIP_REGISTER_COMPONENT(GooglePlayRate)

void GooglePlayRate::Start() { StartRoutine(Review()); }

Routine GooglePlayRate::Review() {
    _reviewManager = &StoreReview::Current();
    std::optional<ReviewInfo> info = _reviewManager->RequestReviewFlow();
    // The store answers asynchronously; the flow goes on a frame later, as it would on a phone.
    co_await NextFrame();
    if (info) {
        _reviewManager->LaunchReviewFlow(*info);
        co_await NextFrame();
    }
    finished_ = true;
}

}  // namespace lip
