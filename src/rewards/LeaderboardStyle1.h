#pragma once
// The rank-up leaderboard panel. The game manager opens it with the stored rank and the rise; the panel's
// animation builds on this class and reports back through GameManager::OnLeaderBoardClosed.
#include "platform/Component.h"
#include "platform/ComponentType.h"

namespace lip {

class LeaderboardStyle1 : public Component {
    LIP_COMPONENT(LeaderboardStyle1, Component)
public:
    void SetLeaderboard(int rank, int rankUpValue);
};

}  // namespace lip
