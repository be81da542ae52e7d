#pragma once
#include "platform/core/Other.h"
#include "platform/ui/Widget.h"
#include "game/GameManager.h"
#include "BuildSettings.h"
