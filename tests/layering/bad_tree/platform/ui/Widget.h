#pragma once
#include "platform/core/Thing.h"
