/*
 * Reports success for each URL after appending it, repeats included.
 */
#include "platform/app/RecordingUrlOpener.h"

namespace lip {

bool RecordingUrlOpener::Open(const std::string& url) {
    opened_.push_back(url);
    return true;
}

}  // namespace lip
