/*
 * Shows the player climbing a leaderboard. SetLeaderboard() fills the rows from the bottom up,
 * pins the player's own row over the old rank and hides the row of the new one. After a second
 * StartAnimations() takes the player's row out of the list and scrolls the list, and OnScrolled()
 * reveals the hidden row, the new rank and the next button. Once the board is built, Update()
 * stacks the rows again each frame. Closing the board hands playerRank to the game manager.
 */
#include "rewards/LeaderboardStyle1.h"

#include <algorithm>

#include "game/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/motion/TweenChain.h"

namespace lip {

LIP_REGISTER_COMPONENT(LeaderboardStyle1)

namespace {

constexpr int kOldRankFromBottom = 6;  // the old rank sits on row N - 6
constexpr int kRowsAboveOldRank = 5;   // ... so the last row shows the old rank + 5
constexpr size_t kMinTextLength = 5;

// Never cuts: "#7 " gains two spaces to reach five characters, and a longer text stays as it is.
void PadTo(std::string& text, size_t length) {
    if (text.size() < length) text.append(length - text.size(), ' ');
}

void SetText(const LeaderboardContent& c, const std::string& text) {
    if (c.text) c.text->text = text;
}

// How many places the board shows, which can be fewer than were earned. With 20 rows a rise of 8
// is shown in full, but 15 or more becomes 10; with 9 rows the limit is 2. The clamp stops at rank
// 1, so rank 3 rises by 2 at most. The rank must be at least 1, or the clamp's bounds would cross.
int ShownRise(int rankUpValue, int rows, int rank) {
    int rise = 0;
    if (rows >= 10) rise = rankUpValue < rows - 5 ? rankUpValue : rows - 10;
    else rise = std::min(rankUpValue, std::max(0, rows - 7));
    return std::clamp(rise, 0, rank - 1);
}

}  // namespace

std::vector<std::string> LeaderboardStyle1::BuiltInNames() {
    return {"Mirelo", "Tavik", "Quenna", "Brisol", "Lumi",  "Zayra",  "Pellow", "Orvin", "Vessa",  "Kalo",
            "Nimra",  "Daxo",  "Solenn", "Ivra",   "Tobek", "Ralla",  "Fenwy",  "Yumo",  "Craelo", "Wenna",
            "Jorra",  "Embrel", "Halix", "Suvra",  "Marlo", "Teyo",   "Pimsy",  "Glossa", "Rosu",  "Velvi"};
}

void LeaderboardStyle1::Start() {
    if (nextButton) nextButton->SetActive(false);
}

void LeaderboardStyle1::Update() {
    // Until SetLeaderboard() has run, stackTop_ has not been measured from the rows.
    if (!built_) return;
    LayOutRows();
    PinPlayerRow();
}

void LeaderboardStyle1::SetLeaderboard(int rank, int rankUpValue) {
    const int rows = static_cast<int>(leaderboardElements.size());
    if (rank < 1) {
        Log::Warning("LeaderboardStyle1: stored rank " + std::to_string(rank) + " is below 1; the board starts at 1");
        rank = 1;
    }
    if (rows < kOldRankFromBottom + 1)
        Log::Warning("LeaderboardStyle1: " + std::to_string(rows) +
                     " rows are too few to show a rank; the board needs at least 7");
    if (listOfNames.empty()) {
        Log::Warning("LeaderboardStyle1: the list of names is empty; the built-in names are used");
        listOfNames = BuiltInNames();
    }

    playerRank = rank;
    lContent.clear();
    // Missing rows are added too, so that an index means the same row in both lists.
    for (const Ref<GameObject>& row : leaderboardElements) lContent.push_back(LeaderboardContent::Of(row.Get()));

    const int rise = ShownRise(rankUpValue, rows, rank);
    // The rise as shown, not rankUpValue, decides the rank that is handed on when the board
    // closes.
    playerRank = rank - rise;
    Log::Info("LeaderboardStyle1: rank " + std::to_string(rank) + " rises by " + std::to_string(rankUpValue) +
              "; the board shows " + std::to_string(rank) + " to " + std::to_string(playerRank) + " on " +
              std::to_string(rows) + " rows");

    currentRankElement = nullptr;
    rankElement = nullptr;
    // Wide enough that a damaged store's huge rank cannot overflow the ranks below it.
    long long shown = static_cast<long long>(rank) + kRowsAboveOldRank;
    // With 20 rows, rank 50 and a rise of 4, row 19 shows 55, row 14 the old rank 50 and row 10
    // the new rank 46. A missing row still uses up its rank, and row 0 is given none.
    for (int i = rows - 1; i >= 1; --i, --shown) {
        const LeaderboardContent& c = lContent[static_cast<size_t>(i)];
        if (!c.element) continue;
        // Near the top the ranks run out before the rows do; such a row is blanked but stays
        // active and keeps its space.
        if (shown < 1) {
            SetText(c, "");
            if (c.img) c.img->SetEnabled(false);
            continue;
        }
        const bool isOld = shown == rank;
        // Without the rise test, a player who did not climb would have one row counted as both old
        // and new.
        const bool isNew = shown == playerRank && rise > 0;
        std::string text = "#" + std::to_string(shown) + " ";
        if (!isOld && !isNew) text += GetNames();
        PadTo(text, kMinTextLength);
        SetText(c, text);

        if (isOld) {
            // The player's row takes over this text and is pinned on top, so the row beneath is
            // emptied.
            SetText(playerLContent, text + " You");
            SetText(c, "");
            currentRankElement = c.element;
            if (rectL) {
                const Vector3 at = rectL->localPosition();
                rectL->SetLocalPosition({at.x, ySize * static_cast<float>(i), 0});
            }
        }
        if (isNew) {
            SetText(c, "  ");
            playerRankAt = i;
            rankElement = c.element;
            // LayOutRows() skips inactive rows, so the list closes over this one until
            // OnScrolled() shows it.
            c.element->SetActive(false);
        }
    }

    // Must be read before the first LayOutRows(), which stacks down from this height.
    if (rows > 0 && lContent[0].element) stackTop_ = lContent[0].element->transform()->localPosition().y;
    built_ = true;
    LayOutRows();
    PinPlayerRow();
    StartRoutine(StartAnimations());
}

// With stackTop_ 0, ySize 100 and row 2 inactive, rows 0, 1 and 3 land at 0, -100 and -200.
void LeaderboardStyle1::LayOutRows() {
    float y = stackTop_;
    for (const Ref<GameObject>& row : leaderboardElements) {
        if (!row || !row->activeSelf()) continue;
        const Vector3 at = row->transform()->localPosition();
        row->transform()->SetLocalPosition({at.x, y, at.z});
        y -= ySize;
    }
}

// Copies a local position, so it has to run after LayOutRows() and while both rows share a parent.
void LeaderboardStyle1::PinPlayerRow() {
    if (!currentRankElement || !playerLContent.element) return;
    playerLContent.element->transform()->SetLocalPosition(currentRankElement->transform()->localPosition());
}

Routine LeaderboardStyle1::StartAnimations() {
    co_await WaitForSeconds(1.0);
    // Ends the pinning; otherwise Update() would drag the player's row back each frame after it
    // leaves the list.
    currentRankElement = nullptr;
    // No row was hidden for a new rank, so there is nothing to scroll to.
    if (!rankElement) {
        if (nextButton) nextButton->SetActive(true);
        co_return;
    }

    // Off the list, so the list scrolls under the player's row.
    if (GameObject* player = playerLContent.element.Get()) {
        Transform* list = rankElement->transform()->parent();
        player->transform()->SetParent(list ? list->parent() : nullptr, true);
        if (auto* rect = player->GetComponent<RectTransform>())
            rect->SetAnchoredPosition(rect->anchoredPosition() + Vector2{0, ySize});
        else
            player->transform()->SetLocalPosition(player->transform()->localPosition() + Vector3{0, ySize, 0});
    }
    if (!rectL) {
        Log::Warning("LeaderboardStyle1: no list container to scroll; the new rank is shown at once");
        OnScrolled();
        co_return;
    }
    Ref<LeaderboardStyle1> self(this);
    // A new rank on row 10 scrolls the list to 12 * ySize; an old rank on row 14 had placed it at
    // 14 * ySize.
    TweenChain::MoveLocalY(rectL->gameObject(), ySize * static_cast<float>(playerRankAt + 2), 2.0f)
        .SetOnComplete([self] {
            if (self) self->OnScrolled();
        });
}

void LeaderboardStyle1::OnScrolled() {
    // The row must be active before the layout, or it would be given no space.
    if (rankElement) rankElement->SetActive(true);
    LayOutRows();  // before this frame is drawn, so the revealed row never overlaps its neighbours
    if (nextButton) nextButton->SetActive(true);
    SetMyRank(playerRank);
}

void LeaderboardStyle1::SetMyRank(int rank) {
    std::string text = "#" + std::to_string(rank) + " ";
    PadTo(text, kMinTextLength);
    if (audioLeaderboardUp) audioLeaderboardUp->Play();
    SetText(playerLContent, text + " You");
}

std::string LeaderboardStyle1::GetNames() const {
    if (listOfNames.empty()) return "";
    // Each draw is independent, so a name can appear on several rows.
    return listOfNames[static_cast<size_t>(Random::Range(0, static_cast<int>(listOfNames.size())))];
}

void LeaderboardStyle1::ButtonLeaderboardNext() {
    gameObject()->SetActive(false);
    if (GameManager::instance) GameManager::instance->OnLeaderBoardClosed(playerRank);
    else Log::Warning("LeaderboardStyle1: no game manager to take the new rank " + std::to_string(playerRank));
}

}  // namespace lip
