#pragma once
// One advertised picture of the maker's own games: the package it advertises (also the picture's file name) and
// the picture, none until its download succeeds.
#include <memory>
#include <string>

#include "platform/assets/Sprite.h"

namespace lip {

struct InHouseAdsData {
    std::shared_ptr<Sprite> sprite;
    std::string appId;
};

}  // namespace lip
