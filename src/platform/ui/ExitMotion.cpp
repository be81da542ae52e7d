#include "platform/ui/ExitMotion.h"

namespace lip {

LIP_REGISTER_COMPONENT(ExitMotion)

}  // namespace lip
