/*
 * Checks the leaderboard shown after a level, and the short money format. Board tests start from a
 * stored rank and a lipstick count: the board labels its rows around the old rank, moves the
 * player's row up to the new one, and stores that rank once Next is pressed. ShippedBoardTest goes
 * through the game manager and the shipped panel, while CodeBoard builds a board with a chosen
 * number of rows and calls SetLeaderboard directly. Time passes only by stepping the harness, and
 * 3.05 s is enough for the rise to finish. The currency tests need no scene and compare formatted
 * strings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/SilentMixer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "rewards/LeaderboardStyle1.h"
#include "rewards/VexoHelper.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// Rows draw their names from this list, so a test can only ask whether a name belongs to it, not
// which one a row shows.
bool IsBuiltInName(const std::string& name) {
    for (const std::string& n : LeaderboardStyle1::BuiltInNames())
        if (n == name) return true;
    return false;
}

// Counts plays by a part of the clip's name. The cast is unchecked, so the current mixer has to be
// the silent one.
int LeaderboardSounds() {
    int n = 0;
    for (const auto& e : static_cast<SilentMixer&>(AudioMixer::Current()).plays())
        if (e.clip.find("collected") != std::string::npos) ++n;
    return n;
}

// Leaves z out, as only the place on the screen matters here.
void ExpectSamePlace(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 0.01f);
    EXPECT_NEAR(a.y, b.y, 0.01f);
}

// The shipped panel under a canvas, opened by a game manager the way a face level ends.
class ShippedBoardTest : public ::testing::Test {
protected:
    Harness h;
    GameManager* gm = nullptr;
    LeaderboardStyle1* board = nullptr;

    void SetUp() override {
        // Static, so it would otherwise carry over from boards opened by earlier tests in the same
        // process.
        GameManager::rateCount = 0;
        ASSERT_TRUE(h.LoadSceneText(R"({"name": "Board", "objects": [
          {"id": 1, "name": "GameManager", "components": [{"type": "GameManager", "levels": [2, 3],
            "levelCompletedPage": 4, "leaderboardUi": 5}]},
          {"id": 2, "name": "Level0"}, {"id": 3, "name": "Level1"},
          {"id": 6, "name": "Canvas", "components": [{"type": "Canvas"},
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [0, 0]}],
           "children": [{"id": 4, "name": "LevelCompleted", "components": [{"type": "LevelCompleted"}]},
                        {"id": 5, "template": "Leaderboard", "active": false}]}]})"));
        h.Step();
        gm = GameManager::instance;
        ASSERT_NE(gm, nullptr);
        board = gm->leaderboardUi.Get();
        ASSERT_NE(board, nullptr);
        // Drops what was played while the scene loaded, so that LeaderboardSounds counts the
        // board's own sounds.
        static_cast<SilentMixer&>(AudioMixer::Current()).ClearEvents();
    }
    // The level-complete page's Continue after a face end with this many lipsticks.
    void OpenAfterFace(int lipsticks) {
        // The count must be set before the level end, which takes the rise from it and the old
        // rank from the stored data.
        gm->lipstickApplied = lipsticks;
        gm->LevelCompletedEnd();
        h.Step();
    }
    GameObject* Row(int i) { return board->leaderboardElements[static_cast<size_t>(i)].Get(); }
    std::string RowText(int i) { return board->lContent[static_cast<size_t>(i)].text->text; }
    std::string PlayerText() { return board->playerLContent.text->text; }
    Vector3 PlayerAt() { return board->playerLContent.element->transform()->position(); }
};

TEST_F(ShippedBoardTest, StoredDefaultRankRisesBySevenAndNextStoresIt) {
    ASSERT_EQ(GameData::GetPlayerRank(), 8592);
    OpenAfterFace(7);
    ASSERT_EQ(board->lContent.size(), 20u);
    EXPECT_EQ(RowText(0), "...");  // left as laid out
    // The old rank 8592 sits on row 14, so row i shows 8592 - 14 + i = 8578 + i. Row 14 is blank
    // because the player's own row lies over it, and row 7, the new rank 8585, stays empty and
    // hidden until the player arrives.
    for (int i = 1; i <= 19; ++i) {
        const std::string prefix = "#" + std::to_string(8578 + i) + " ";
        if (i == 7 || i == 14) continue;
        const std::string text = RowText(i);
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        ASSERT_EQ(text.rfind(prefix, 0), 0u) << "row " << i << ": " << text;
        EXPECT_TRUE(IsBuiltInName(text.substr(prefix.size()))) << "row " << i << ": " << text;
    }
    EXPECT_EQ(RowText(14), "");
    EXPECT_EQ(PlayerText(), "#8592  You");
    EXPECT_EQ(RowText(7), "  ");
    EXPECT_FALSE(Row(7)->activeSelf());
    EXPECT_FALSE(board->nextButton->activeSelf());
    ExpectSamePlace(PlayerAt(), Row(14)->transform()->position());
    const float ySize = board->ySize;
    // The list starts shifted by the fourteen rows above the old rank. By the end it stands at
    // nine row heights: it moves five rows while the player climbs seven.
    EXPECT_FLOAT_EQ(board->rectL->localPosition().y, ySize * 14);

    h.StepSeconds(1.0);
    EXPECT_FALSE(board->nextButton->activeSelf());
    EXPECT_EQ(LeaderboardSounds(), 0);
    // Together with the second above this makes 3.05 s. At 1 s neither the sound nor Next may have
    // come; now both have, and the sound just once.
    h.StepSeconds(2.05);
    EXPECT_FLOAT_EQ(board->rectL->localPosition().y, ySize * 9);
    EXPECT_TRUE(Row(7)->activeSelf());
    EXPECT_TRUE(board->nextButton->activeSelf());
    EXPECT_EQ(PlayerText(), "#8585  You");
    EXPECT_EQ(LeaderboardSounds(), 1);
    // The player's row settles exactly over the row of the new rank.
    ExpectSamePlace(PlayerAt(), Row(7)->transform()->position());

    // Goes through the button's click, so the panel's own binding of Next is tested too, unlike
    // the direct calls in the other tests.
    board->nextButton->GetComponent<Button>()->Click();
    EXPECT_FALSE(board->gameObject()->activeSelf());
    EXPECT_EQ(GameData::GetPlayerRank(), 8585);
}

TEST_F(ShippedBoardTest, RiseAboveFourteenShowsAsTen) {
    // Fourteen is the largest rise that 20 rows can hold, since it ends on row 0. With 15 the
    // board falls back to ten, and the stored rank follows what was shown: 8592 - 10 = 8582.
    OpenAfterFace(15);
    EXPECT_FALSE(Row(4)->activeSelf());  // 8582, ten above the old rank's row 14
    EXPECT_EQ(RowText(4), "  ");
    h.StepSeconds(3.05);
    EXPECT_EQ(PlayerText(), "#8582  You");
    board->ButtonLeaderboardNext();
    EXPECT_EQ(GameData::GetPlayerRank(), 8582);
}

TEST_F(ShippedBoardTest, SingleDigitRankIsPaddedAndRowsAboveFirstAreBlank) {
    GameData::SetPlayerRank(12);
    OpenAfterFace(7);
    // The spaces after the number make up for missing digits: "You" starts at the same column in
    // "#12   You" and in "#5    You" below.
    EXPECT_EQ(PlayerText(), "#12   You");
    // Rows 2 and 1 would read #0 and #-1.
    for (int i : {1, 2}) {
        EXPECT_EQ(RowText(i), "") << i;
        EXPECT_FALSE(board->lContent[static_cast<size_t>(i)].img->enabled()) << i;
    }
    // Row i shows 12 - 14 + i, so row 3 is the first with a real rank.
    EXPECT_EQ(RowText(3).rfind("#1 ", 0), 0u) << RowText(3);
    h.StepSeconds(3.05);
    EXPECT_EQ(PlayerText(), "#5    You");
    board->ButtonLeaderboardNext();
    EXPECT_EQ(GameData::GetPlayerRank(), 5);
}

// A bare board built in code: N rows with a text child each, the player's row, the list, the Next button, and a
// game manager to take the rank.
struct CodeBoard {
    Harness h;
    LeaderboardStyle1* board = nullptr;

    // Builds the parts that the shipped panel gets from its template and wires them by hand. Only
    // leaderboardElements is filled here, not lContent, so RowText is for use after
    // SetLeaderboard.
    explicit CodeBoard(int rows) {
        GameManager::rateCount = 0;  // its start asks for a review on the fourth scene start of a process
        auto* gm = h.Create("GameManager")->AddComponent<GameManager>();
        gm->levels = {h.Create("Level0"), h.Create("Level1")};
        GameObject* panel = h.Create("Leaderboard");
        board = panel->AddComponent<LeaderboardStyle1>();
        GameObject* list = h.Create("List", panel);
        board->rectL = list->AddComponent<RectTransform>();
        board->ySize = 50;
        board->playerLContent = LeaderboardContent::Of(Row("PlayerRow", list));
        board->nextButton = h.Create("Next", panel);
        for (int i = 0; i < rows; ++i) board->leaderboardElements.push_back(Row("Row" + std::to_string(i), list));
        h.Step();
    }
    GameObject* Row(const std::string& name, GameObject* list) {
        // Each row needs an image and a child with the text, the two parts the board changes when
        // it fills or blanks a row.
        GameObject* row = h.Create(name, list);
        row->AddComponent<Image>();
        h.Create("Text", row)->AddComponent<Text>();
        return row;
    }
    std::string RowText(int i) const { return board->lContent[static_cast<size_t>(i)].text->text; }
    // Lets the opened board run to the end and presses Next; returns the rank stored.
    int RunToNext() {
        h.StepSeconds(3.05);
        // Next has to appear even when nothing scrolls, or the player could not leave the board.
        EXPECT_TRUE(board->nextButton->activeSelf());
        board->ButtonLeaderboardNext();
        return GameData::GetPlayerRank();
    }
};

// The room above the old rank shrinks with the number of rows. With ten rows a rise of 3 scrolls,
// 4 is stored without scrolling and 5 leaves the rank at 100. Rank 3 with 7 lipsticks stops at 1,
// rank 1 stays, and a negative count changes nothing.
TEST(Leaderboard, RiseFollowsTheRowsThatCanShowItAndStopsAtRankOne) {
    struct Case {
        int rows, rank, lipsticks, stored;
        bool scrolls;
    } cases[] = {
        {20, 8592, 3, 8589, true},  {20, 8592, 14, 8578, false},  // 14 lands on row 0: no row to scroll to
        {20, 100, 20, 90, true},    {10, 100, 3, 97, true},       {10, 100, 4, 96, false},
        {10, 100, 5, 100, false},   {9, 100, 7, 98, true},        {7, 100, 3, 100, false},
        {3, 100, 3, 100, false},    {20, 3, 7, 1, true},          {20, 1, 7, 1, false},
        {20, 100, -4, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, rank " + std::to_string(c.rank) + ", " +
                     std::to_string(c.lipsticks) + " lipsticks");
        // A fresh board and harness for each case, so no rank, row or log line carries over.
        CodeBoard b(c.rows);
        b.board->SetLeaderboard(c.rank, c.lipsticks);
        // A null rankElement marks a board with no row to scroll to, which need not mean that the
        // rank is unchanged: the 14 and 4 lipstick cases still store a better one.
        EXPECT_EQ(b.board->rankElement != nullptr, c.scrolls);
        EXPECT_EQ(b.RunToNext(), c.stored);
        for (const LogLine& line : b.h.log().Lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
}

// A rank below 1 is taken as 1 with a warning, and the seven lipsticks cannot raise it any
// further.
TEST(Leaderboard, DamagedStoredRankStartsAtOne) {
    CodeBoard b(20);
    b.board->SetLeaderboard(-40, 7);
    EXPECT_EQ(b.RunToNext(), 1);
    EXPECT_TRUE(b.h.log().Contains(LogLevel::Warning, "below 1"));
}

TEST(Leaderboard, HugeStoredRankDoesNotOverflow) {
    CodeBoard b(20);
    const int top = std::numeric_limits<int>::max();
    b.board->SetLeaderboard(top, 7);
    // Row 19 is five below the player on row 14, so its number is past the largest int. The 5LL
    // makes the expected value 64-bit as well; a plain 5 would overflow in the test itself.
    EXPECT_EQ(b.RowText(19).rfind("#" + std::to_string(top + 5LL) + " ", 0), 0u) << b.RowText(19);
    EXPECT_EQ(b.RunToNext(), top - 7);
}

TEST(Leaderboard, EmptyNameListFallsBackToTheBuiltInNames) {
    CodeBoard b(20);
    b.board->listOfNames.clear();
    b.board->SetLeaderboard(500, 3);
    EXPECT_TRUE(b.h.log().Contains(LogLevel::Warning, "list of names is empty"));
    const std::string text = b.RowText(1);
    // Row 1 reads "#487 " and then a name, so the name begins after the first space.
    EXPECT_TRUE(IsBuiltInName(text.substr(text.find(' ') + 1))) << text;
}

TEST(LeaderboardNames, ThirtyDistinctShortNames) {
    std::vector<std::string> names = LeaderboardStyle1::BuiltInNames();
    // The loop compares each name with those before it, which covers each pair once. The length
    // limit counts bytes, not letters.
    ASSERT_EQ(names.size(), 30u);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(names[i].empty());
        EXPECT_LE(names[i].size(), 8u) << names[i];
        for (size_t j = 0; j < i; ++j) EXPECT_NE(names[i], names[j]);
    }
}

// The step is chosen before rounding, so 999999 gives "1000K" and not "1M". In a pattern "#" drops
// a zero digit and "0" keeps it: 2000 gives "2K", 2500 with ".00" gives "2.50K". Halves round away
// from zero (1.25 to 1.3), negative amounts are not shortened, and -0.4 must not read "-0".
TEST(ShortCurrency, Table) {
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    } cases[] = {
        {1500, ".#", "1.5K"},     {1000, "", "1K"},          {999999, "", "1000K"},    {1234567, ".00", "1.23M"},
        {999, "", "999"},         {999.7, "", "1000"},       {-5000, "", "-5000"},     {1e15, "", "1AA"},
        {2000, ".#", "2K"},       {2500, ".00", "2.50K"},    {1250, ".#", "1.3K"},     {-0.4, "", "0"},
        {1e12, "", "1T"},         {1e168, "", "1BZ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VexoHelper::ConvertToShortCurrency(c.value, c.pattern), c.expected)
            << c.value << " with \"" << c.pattern << "\"";
}

// A power n of 1000 takes the nth step, and 57, "CA", is the last in the table. After that the
// pairs are worked out: 57 + 25 = 82 is "CZ", and 83 starts the D row.
TEST(ShortCurrency, BeyondTheTableTheLetterPairsGoOn) {
    struct Case {
        int power;
        const char* expected;
    } cases[] = {{57, "1CA"}, {58, "1CB"}, {82, "1CZ"}, {83, "1DA"}, {102, "1DT"}};
    for (const Case& c : cases)
        EXPECT_EQ(VexoHelper::ConvertToShortCurrency(std::pow(1000.0, c.power), ""), c.expected) << c.power;
    // The largest double is about 1.798e308, or 179.8 times 1000^102, so no finite value needs a
    // pair past "DT".
    EXPECT_EQ(VexoHelper::ConvertToShortCurrency(std::numeric_limits<double>::max(), ""), "180DT");
}

TEST(ShortCurrency, NonNumbersAndBadPatternsAreLoggedNotShown) {
    LogCapture log;
    EXPECT_EQ(VexoHelper::ConvertToShortCurrency(std::numeric_limits<double>::quiet_NaN(), ""), "0");
    EXPECT_EQ(VexoHelper::ConvertToShortCurrency(std::numeric_limits<double>::infinity(), ".#"), "0");
    // One warning for each of the two values. Both show "0", so the log is the only trace of them.
    EXPECT_EQ(log.Count(LogLevel::Warning, "not a finite number"), 2);
    // A pattern that cannot be read falls back to whole numbers, so 1.5 rounds to 2, and the
    // warning quotes the pattern.
    EXPECT_EQ(VexoHelper::ConvertToShortCurrency(1500, "x#"), "2K");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"x#\""));
}

TEST(ShortCurrency, StepTables) {
    const auto& steps = VexoHelper::priceMoney();
    // Four single letters, then AA to AZ at 4 to 29, BA to BZ at 30 to 55, and CA: 4 + 26 + 26 + 1
    // = 57. The size is asserted first because the indexes below are not checked.
    ASSERT_EQ(steps.size(), 57u);
    EXPECT_EQ(steps[0], "K");
    EXPECT_EQ(steps[3], "T");
    EXPECT_EQ(steps[4], "AA");
    EXPECT_EQ(steps[29], "AZ");
    EXPECT_EQ(steps[55], "BZ");
    EXPECT_EQ(steps[56], "CA");
    ASSERT_EQ(VexoHelper::alpha().size(), 26u);
}

}  // namespace
