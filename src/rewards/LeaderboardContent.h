#pragma once
// The parts of one leaderboard row: the row object, its text (on the child "Text") and its image (on the row).
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace lip {

struct LeaderboardContent {
    Ref<GameObject> element;
    Ref<Text> text;
    Ref<Image> img;

    // Finds the parts of a row; a part the row lacks stays null and is logged.
    static LeaderboardContent Of(GameObject* row);

    static void Describe(RecordFields<LeaderboardContent>& f) {
        f.Field("element", &LeaderboardContent::element)
            .Field("text", &LeaderboardContent::text)
            .Field("img", &LeaderboardContent::img);
    }
};

}  // namespace lip
