#pragma once
// Listeners told once per games-list fetch, with "Success" or the transport's error text.
#include "services/GameSettingsFetch.h"

namespace lip {

class MoreGamesFetch : public GameSettingsFetch {};

}  // namespace lip
