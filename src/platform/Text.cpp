#include "platform/Text.h"

namespace lip {

LIP_REGISTER_COMPONENT(Text)

}  // namespace lip
