#pragma once
// The level scene's controller: picks and shows the saved level, keeps the run's money tally, pays sales, runs
// the end-of-level sequence and chooses the next scene. One per level scene, reached through `instance`.
#include <string>
#include <vector>

#include "game/Set.h"
#include "painting/Kroma_PaintBetween.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "rewards/CurrencyAnimation.h"
#include "rewards/LeaderboardStyle1.h"
#include "rewards/LevelCompleted.h"
#include "runner/Player.h"

namespace lip {

class GameManager : public Component {
    LIP_COMPONENT(GameManager, Component)
public:
    static GameManager* instance;

    std::vector<Ref<GameObject>> levels;
    // Where the cycle starts again once the last level is done: the opening levels teach, so a returning player
    // goes on from the first level that assumes the lessons. Out of range means 1.
    int repeatFromLevel = 1;
    int currentMoney = 0;
    Ref<Text> textLevelNo;
    Ref<Text> textCurrency;
    Ref<Camera> cam;
    std::vector<Ref<CurrencyAnimation>> listOfCurrencyAnimSale;
    Ref<CurrencyAnimation> currencyAnimFinish;
    int lipstickApplied = 0;
    Ref<LevelCompleted> levelCompletedPage;
    Ref<LeaderboardStyle1> leaderboardUi;
    Ref<GameObject> settingPage;
    Ref<GameObject> settingsButton;
    Ref<GameObject> lastMoneyPoint;
    Ref<Player> CurrentPlayer;
    int modeindex = 0;
    std::vector<Color> shadeColor;
    std::vector<Color> shadeRimColor;
    // Scene starts counted for the review prompt; lives as long as the process, across scene reloads.
    static int rateCount;
    Ref<Set> currentSet;
    bool gameStart = false;
    bool globalStop = false;
    Ref<GameObject> handIcon;
    std::vector<Ref<GameObject>> effectObstacleHit;
    std::vector<Ref<GameObject>> effectDecorateHit;
    // Paints for the painting finish; the character sets its colour.
    Ref<Kroma_PaintBetween> brush;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void UpdateMoneyTag();
    void UpdateCurrency();
    void OnSale(GameObject* point3D, int cost);
    void OnFinish(GameObject* point3D, int lipstickValue);
    void LevelCompletedEnd();
    void OnLeaderBoardClosed(int currentRank);
    void TryLoadingMiniGame();
    void AskForRate();
    GameObject* GetLastMoneyPoint();
    Color ShadeColor(int id) const;
    Color ShadeRimColor(int id) const;
    GameObject* GetEffect(const std::vector<Ref<GameObject>>& listOfEffect) const;
    void LoadEffectAt(Transform* effectAt, const std::string& effectId);
    void OutOfScreen(Set* set);
    void HolderChanged(int costIncreaseBy);
    void ShapeChanged(int shapeCost);
    void ShadeAdded(int shadeCost);

    void TapToPlay();
    void ButtonPausePage();
    void ButtonResumePage();
    void ButtonRetry();
    void ButtonMoreGames();
    void ButtonSetMode(int val) { modeindex = val; }

    static void Describe(Fields<GameManager>& f) {
        using G = GameManager;
        f.About("The level scene's controller: shows the saved level, keeps the run's money and runs the end of a "
                "level.")
            .Field("levels", &G::levels,
                "level roots by index; saved progress picks 1, 2, ... and wraps to repeatFromLevel; entry 0 is never chosen")
            .Field("repeatFromLevel", &G::repeatFromLevel,
                "the level the rotation goes back to after the last one (not level 1's tutorial)")
            .Field("currentMoney", &G::currentMoney, "the run's tally of coins, shown on the money tag")
            .Field("textLevelNo", &G::textLevelNo, "HUD text that shows \"LVL n\"")
            .Field("textCurrency", &G::textCurrency, "HUD text that shows the coin balance")
            .Field("cam", &G::cam, "the main camera, moved to the finish by the end sequence")
            .Field("listOfCurrencyAnimSale", &G::listOfCurrencyAnimSale)
            .Field("currencyAnimFinish", &G::currencyAnimFinish)
            .Field("lipstickApplied", &G::lipstickApplied)
            .Field("levelCompletedPage", &G::levelCompletedPage,
                "the page shown when a level ends (the LevelCompletePage template)")
            .Field("leaderboardUi", &G::leaderboardUi)
            .Field("settingPage", &G::settingPage)
            .Field("settingsButton", &G::settingsButton)
            .Field("lastMoneyPoint", &G::lastMoneyPoint)
            .Field("CurrentPlayer", &G::CurrentPlayer, "the runner")
            .Field("modeindex", &G::modeindex,
                "runner mode; lipsticks join the line only in mode 3, 0 lets the runner pass through them")
            .Field("shadeColor", &G::shadeColor, "colour of each shade id, as shade machines paint it")
            .Field("shadeRimColor", &G::shadeRimColor, "rim colour of each shade id")
            .Field("currentSet", &G::currentSet, "the last track piece; pieces that leave the screen move ahead of it")
            .Field("gameStart", &G::gameStart, "true once the player has tapped to play")
            .Field("globalStop", &G::globalStop)
            .Field("handIcon", &G::handIcon, "the drag hint shown before the first tap")
            .Field("effectObstacleHit", &G::effectObstacleHit)
            .Field("effectDecorateHit", &G::effectDecorateHit)
            .Field("brush", &G::brush)
            .Method("TapToPlay", &G::TapToPlay)
            .Method("ButtonPausePage", &G::ButtonPausePage)
            .Method("ButtonResumePage", &G::ButtonResumePage)
            .Method("ButtonRetry", &G::ButtonRetry)
            .Method("ButtonMoreGames", &G::ButtonMoreGames)
            .Method("LevelCompletedEnd", &G::LevelCompletedEnd)
            .Method("UpdateCurrency", &G::UpdateCurrency)
            .Method("UpdateMoneyTag", &G::UpdateMoneyTag)
            .Method("ButtonSetMode", &G::ButtonSetMode);
    }

    // What a level scene needs to be playable and the loader cannot see: levels the saved progress can reach, an
    // end on each, a runner mode that collects (GameManagerChecks.cpp).
    void CheckBindings(std::vector<std::string>& errors) const override;

    // True from the first OnFinish: the end sequence runs once, and pause and Retry are off from then on.
    bool endSequenceStarted() const { return endStarted_; }

private:
    Routine EndSequence(Ref<GameObject> point3D);
    bool endStarted_ = false;
    Vector3 ScreenPointAbove(GameObject* point) const;
    static Color Row(const std::vector<Color>& table, int id, const char* tableName);
};

}  // namespace lip
