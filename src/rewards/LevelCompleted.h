#pragma once
// The level-complete page. The end sequence only shows its object; the page's payout and needle build on this
// class and call GameManager::LevelCompletedEnd when they are done.
#include "platform/Component.h"
#include "platform/ComponentType.h"

namespace lip {

class LevelCompleted : public Component {
    LIP_COMPONENT(LevelCompleted, Component)
};

}  // namespace lip
