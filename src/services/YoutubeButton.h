#pragma once
// The level-complete page's subscribe button: 250 coins at once, one time only, then hidden for good.
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"

namespace lip {

class YoutubeButton : public Component {
    LIP_COMPONENT(YoutubeButton, Component)
public:
    static constexpr int kReward = 250;

    void Start() override;
    void ButtonYoutubeClick();
    void CheckForVisibilty();

    static void Describe(Fields<YoutubeButton>& f) {
        f.Method("ButtonYoutubeClick", &YoutubeButton::ButtonYoutubeClick)
            .Method("CheckForVisibilty", &YoutubeButton::CheckForVisibilty);
    }
};

}  // namespace lip
