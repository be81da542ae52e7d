#include "runner/EndMountain.h"

namespace lip {

LIP_REGISTER_COMPONENT(EndMountain)

EndMountain* EndMountain::instance = nullptr;

}  // namespace lip
