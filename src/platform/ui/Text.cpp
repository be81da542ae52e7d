#include "platform/ui/Text.h"

namespace lip {

LIP_REGISTER_COMPONENT(Text)

}  // namespace lip
