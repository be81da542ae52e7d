/*
 * Holds the pointer to the review flow in use, not owned, with a recording one as fallback. The
 * two implementations here only count calls; one hands out numbered tokens, the other refuses.
 */
#include "platform/app/StoreReview.h"

#include "platform/core/Log.h"

namespace lip {

namespace {
StoreReview* current = nullptr;
RecordingStoreReview& BuiltIn() {
    static RecordingStoreReview recorder;
    return recorder;
}
}  // namespace

StoreReview& StoreReview::Current() { return current ? *current : BuiltIn(); }
void StoreReview::SetCurrent(StoreReview* review) { current = review; }

// Returned by reference so that callers assign to it; empty until then, and calling an empty
// std::function throws.
std::function<void()>& StoreReview::openStorePage() {
    static std::function<void()> open;
    return open;
}

std::optional<ReviewInfo> RecordingStoreReview::RequestReviewFlow() {
    requests += 1;
    return ReviewInfo{"review-" + std::to_string(requests)};
}

void RecordingStoreReview::LaunchReviewFlow(const ReviewInfo& info) {
    launches += 1;
    Log::Info("StoreReview: in-app review flow launched (" + info.token + "); no store on this platform");
}

std::optional<ReviewInfo> FailingStoreReview::RequestReviewFlow() {
    requests += 1;
    return std::nullopt;
}

void FailingStoreReview::LaunchReviewFlow(const ReviewInfo&) { launches += 1; }

}  // namespace lip
