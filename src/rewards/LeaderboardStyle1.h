#pragma once
// The rank-up leaderboard shown after a face level. The board is made up: the other rows carry random names
// from listOfNames and consecutive ranks around the player's. The player's own row floats over the list, starts
// pinned to the row of the old rank, and after a second the list scrolls for 2 s until the row of the new rank
// comes up under it; Next then hands the new rank to GameManager::OnLeaderBoardClosed, which stores it.
//
// Layout: rows are listed top first and stacked down from the first row's place, ySize apart; a hidden row takes
// no room. The row of the new rank is hidden while the list scrolls, so the rows below close up under the
// player's row and open again when it shows, which is what makes the scroll to ySize * (playerRankAt + 2) end
// with that row exactly under the player's row. The old rank sits on row N - 6 of N rows; row 0 keeps its
// scene text (a "..." row, say).
//
// The rise shown is the lipsticks applied while that is below N - 5, else N - 10 (with 20 rows up to 14 shows
// as is, more as 10). Our decisions where that leaves gaps:
// - A rank never goes below 1: the rise stops at rank 1, so Next never reports less than 1. Rows that would
//   read rank 0 or less are blank, their image off.
// - Fewer than 10 rows (where N - 10 is no rise at all): the rise is at most the N - 7 rows between row 0 and
//   the old rank's row, the rows that can show it.
// - A rise of 0 (or a negative one, counted as 0) leaves the player's row where it is; nothing scrolls.
// When the new rank falls on row 0, nothing scrolls either and Next shows after the first second.
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/ui/RectTransform.h"
#include "rewards/LeaderboardContent.h"

namespace lip {

class LeaderboardStyle1 : public Component {
    LIP_COMPONENT(LeaderboardStyle1, Component)
public:
    std::vector<std::string> listOfNames = BuiltInNames();
    Ref<GameObject> nextButton;
    std::vector<Ref<GameObject>> leaderboardElements;
    std::vector<LeaderboardContent> lContent;
    int playerRank = 0;
    LeaderboardContent playerLContent;
    Ref<GameObject> currentRankElement;
    Ref<GameObject> rankElement;
    Ref<AudioSource> audioLeaderboardUp;
    float ySize = 100;
    int playerRankAt = 0;
    Ref<RectTransform> rectL;

    // The 30 names a fresh board draws from, in their fixed order.
    static std::vector<std::string> BuiltInNames();

    void Start() override;
    void Update() override;

    // Builds the rows for the old rank and the lipsticks applied, then starts the animation.
    void SetLeaderboard(int rank, int rankUpValue);
    void SetMyRank(int rank);
    // One name from listOfNames, drawn anew on every call.
    std::string GetNames() const;
    void ButtonLeaderboardNext();

    static void Describe(Fields<LeaderboardStyle1>& f) {
        using L = LeaderboardStyle1;
        f.Field("listOfNames", &L::listOfNames)
            .Field("nextButton", &L::nextButton)
            .Field("leaderboardElements", &L::leaderboardElements)
            .Field("lContent", &L::lContent)
            .Field("playerRank", &L::playerRank)
            .Field("playerLContent", &L::playerLContent)
            .Field("currentRankElement", &L::currentRankElement)
            .Field("rankElement", &L::rankElement)
            .Field("audioLeaderboardUp", &L::audioLeaderboardUp)
            .Field("ySize", &L::ySize)
            .Field("playerRankAt", &L::playerRankAt)
            .Field("rectL", &L::rectL)
            .Method("ButtonLeaderboardNext", &L::ButtonLeaderboardNext);
    }

private:
    Routine StartAnimations();
    void OnScrolled();
    void LayOutRows();
    void PinPlayerRow();

    bool built_ = false;
    float stackTop_ = 0;  // local y of the first row, where the stack starts
};

}  // namespace lip
