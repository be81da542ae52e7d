#pragma once
// Asks the store for its in-app review when it starts: request a flow, and launch it if the request succeeded. A
// failed request ends quietly; nothing is shown or stored either way. The game manager's rate prompt creates it
// from the "InAppReview" template.
#include "platform/app/StoreReview.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Routine.h"

namespace lip {

class GooglePlayRate : public Component {
    LIP_COMPONENT(GooglePlayRate, Component)
public:
    void Start() override;
    bool finished() const { return finished_; }

private:
    Routine Review();

    StoreReview* _reviewManager = nullptr;
    bool finished_ = false;
};

}  // namespace lip
