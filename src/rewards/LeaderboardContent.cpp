/*
 * Looks up one row's parts and returns them as references; a part that is not found stays null, so
 * users of the result must test it first.
 */
#include "rewards/LeaderboardContent.h"

#include "platform/core/Log.h"
#include "platform/core/Transform.h"

namespace lip {

LeaderboardContent LeaderboardContent::Of(GameObject* row) {
    LeaderboardContent c;
    if (!row) {
        Log::Warning("LeaderboardContent: a leaderboard row is missing");
        return c;
    }
    c.element = row;
    c.img = row->GetComponent<Image>();
    Transform* label = row->transform()->Find("Text");
    // A child without a Text component is handled like a missing child.
    if (Text* text = label ? label->gameObject()->GetComponent<Text>() : nullptr) c.text = text;
    else Log::Warning("LeaderboardContent: row " + row->Path() + " has no child \"Text\" with a text");
    return c;
}

}  // namespace lip
