#include "rewards/LevelCompleted.h"

namespace lip {

LIP_REGISTER_COMPONENT(LevelCompleted)

}  // namespace lip
