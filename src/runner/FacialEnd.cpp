#include "runner/FacialEnd.h"

namespace lip {

LIP_REGISTER_COMPONENT(FacialEnd)

FacialEnd* FacialEnd::instance = nullptr;

}  // namespace lip
