/*
 * Maps each piece of progress to one key in the settings store and supplies the value to use when
 * the key is absent. Nothing is cached here, so callers that read, change and write back must do
 * so themselves. Numbers are stored unchecked, without range limits.
 */
#include "game/GameData.h"

#include "platform/core/SettingsStore.h"

namespace lip {

int GameData::GetCoins() { return Prefs::GetInt(GameKeys::Coins, 0); }
void GameData::SetCoins(int val) { Prefs::SetInt(GameKeys::Coins, val); }
// The type is ignored, so adding to one currency also raises the other.
int GameData::GetCurrency(eCurrencyType) { return GetCoins(); }
void GameData::SetCurrency(eCurrencyType, int val) { SetCoins(val); }
int GameData::GetLevel() { return Prefs::GetInt(GameKeys::Level, GameKeys::DefaultLevel); }
void GameData::SetLevel(int l) { Prefs::SetInt(GameKeys::Level, l); }
int GameData::GetGlobalLevel() { return Prefs::GetInt(GameKeys::GlobalLevel, GameKeys::DefaultLevel); }
void GameData::SetGlobalLevel(int l) { Prefs::SetInt(GameKeys::GlobalLevel, l); }
int GameData::GetPlayerRank() { return Prefs::GetInt(GameKeys::PlayerRank, GameKeys::DefaultPlayerRank); }
void GameData::SetPlayerRank(int val) { Prefs::SetInt(GameKeys::PlayerRank, val); }
int GameData::GetMiniLevel() { return Prefs::GetInt(GameKeys::MiniLevel, GameKeys::DefaultLevel); }
void GameData::SetMiniLevel(int l) { Prefs::SetInt(GameKeys::MiniLevel, l); }
int GameData::GetGlobalMiniLevel() { return Prefs::GetInt(GameKeys::GlobalMiniLevel, GameKeys::DefaultLevel); }
void GameData::SetGlobalMiniLevel(int l) { Prefs::SetInt(GameKeys::GlobalMiniLevel, l); }
bool GameData::IsUserCancelReward() { return StringFlag(GameKeys::IsUserCancelReward); }
// Stores the text as given, but only the exact "true" reads back as set; "True" or "1" reads as
// not set.
void GameData::SetIsUserCancelRewardTo(const std::string& val) { Prefs::SetString(GameKeys::IsUserCancelReward, val); }

bool GameData::IntFlag(const std::string& key) { return Prefs::GetInt(key, 0) == 1; }
bool GameData::StringFlag(const std::string& key) { return Prefs::GetString(key, "") == "true"; }
// An absent key counts as on, unlike the two flags above, which start unset. The match is exact,
// so "off" also counts as on.
bool GameData::SwitchIsOn(const std::string& key) { return Prefs::GetString(key, "") != "OFF"; }

}  // namespace lip
