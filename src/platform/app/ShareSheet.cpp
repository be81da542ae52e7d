/*
 * Keeps one program-wide pointer to the share sheet in use, without owning it, and falls back to a
 * built-in sheet that stores each request and logs its subject.
 */
#include "platform/app/ShareSheet.h"

#include "platform/core/Log.h"

namespace lip {

namespace {
ShareSheet* current = nullptr;
}  // namespace

RecordingShareSheet& BuiltInShareSheet() {
    static RecordingShareSheet recorder;
    return recorder;
}

ShareSheet& ShareSheet::Current() { return current ? *current : BuiltInShareSheet(); }
void ShareSheet::SetCurrent(ShareSheet* sheet) { current = sheet; }

void RecordingShareSheet::Share(const ShareRequest& request) {
    shared_.push_back(request);
    Log::Info("ShareSheet: shared \"" + request.subject + "\"; no share sheet on this platform");
}

}  // namespace lip
