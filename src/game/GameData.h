#pragma once
// The game's progress in the settings store. Every getter reads the store when called and every setter writes
// through at once. This header is the one list of every key the game keeps; other code names a key from here.
#include <string>
#include <string_view>

namespace lip {

enum class eCurrencyType { coins = 0, gold = 1 };

namespace GameKeys {
inline constexpr const char* Coins = "Coins";
inline constexpr const char* Level = "Level";
inline constexpr const char* GlobalLevel = "GlobalLevel";
inline constexpr const char* PlayerRank = "PlayerRank";
inline constexpr const char* IsUserCancelReward = "IsUserCancelReward";  // string flag
inline constexpr const char* IsRated = "IsRated";                        // int flag
inline constexpr const char* MiniLevel = "MiniLevel";
inline constexpr const char* GlobalMiniLevel = "GlobalMiniLevel";
inline constexpr const char* GiftValue = "GiftValue";  // float
inline constexpr const char* GiftFillDue = "GiftFillDue";    // int flag: a completed level's fill not yet shown
inline constexpr const char* GiftClaimDue = "GiftClaimDue";  // int flag: a completed level's claim not yet paid
inline constexpr const char* Sound = "Sound";          // switch
inline constexpr const char* Music = "Music";          // switch
inline constexpr const char* Vibration = "Vibration";  // switch
inline constexpr const char* IsLoaded = "IsLoaded";    // int flag
inline constexpr const char* IsRewardedForYouTube = "IsRewardedForYouTube";  // string flag
inline constexpr const char* IsSubscribeChannel = "IsSubscribeChannel";      // string flag
inline constexpr const char* IsWhatAppSharePrefix = "IsWhatAppShare";        // + share type "G" or "N"; string flag
inline constexpr const char* UserAge = "UserAge";

inline constexpr int DefaultLevel = 1;
inline constexpr int DefaultPlayerRank = 8592;
inline constexpr int DefaultUserAge = 22;
}  // namespace GameKeys

class GameData {
public:
    static int GetCoins();
    static void SetCoins(int val);
    // Both currency types share the one "Coins" balance.
    static int GetCurrency(eCurrencyType et);
    static void SetCurrency(eCurrencyType et, int val);
    static int GetLevel();
    static void SetLevel(int l);
    static int GetGlobalLevel();
    static void SetGlobalLevel(int l);
    static int GetPlayerRank();
    static void SetPlayerRank(int val);
    static int GetMiniLevel();
    static void SetMiniLevel(int l);
    static int GetGlobalMiniLevel();
    static void SetGlobalMiniLevel(int l);
    static bool IsUserCancelReward();
    static void SetIsUserCancelRewardTo(const std::string& val);

    // The three encodings of flags and switches, for the keys other code reads directly.
    static bool IntFlag(const std::string& key);           // set exactly when it holds 1
    static bool StringFlag(const std::string& key);        // set exactly when it holds "true"
    static bool SwitchIsOn(const std::string& key);        // off only when it holds "OFF"
};

}  // namespace lip
