#include "rewards/LeaderboardStyle1.h"

#include <string>

#include "platform/Log.h"

namespace lip {

LIP_REGISTER_COMPONENT(LeaderboardStyle1)

void LeaderboardStyle1::SetLeaderboard(int rank, int rankUpValue) {
    Log::Info("LeaderboardStyle1: rank " + std::to_string(rank) + " rises by " + std::to_string(rankUpValue) +
              "; the rank-up animation is not built yet");
}

}  // namespace lip
