#pragma once
// Hooks for a second analytics service, kept so call sites stay in place; their bodies are empty on purpose.
// The level events themselves go to Analytics directly. The object carrying it survives scene loads.
#include <map>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class JClikManagar : public Component {
    LIP_COMPONENT(JClikManagar, Component)
public:
    static JClikManagar* instance;  // never set: the hooks are static

    void Start() override;

    static void LevelStart(int /*levelUnquieId*/, const std::string& /*MissionName*/) {}
    static void LevelCompleted() {}
    static void LevelFailed() {}
    static void LevelUpEvent(int /*level*/, const std::map<std::string, std::string>& /*parameters*/) {}
};

}  // namespace lip
