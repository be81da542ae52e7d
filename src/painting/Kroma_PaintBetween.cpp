#include "painting/Kroma_PaintBetween.h"

namespace lip {

LIP_REGISTER_COMPONENT(Kroma_PaintBetween)

}  // namespace lip
