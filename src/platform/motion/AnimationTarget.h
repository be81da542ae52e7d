#pragma once
// Mixed into components whose values clips may drive (UI colours and fills, text colour, blend-shape weights,
// material colours). The animator asks once per curve for a property id, then hands values to that id each frame.
#include <string_view>

namespace lip {

class AnimationTarget {
public:
    virtual ~AnimationTarget() = default;
    // An id >= 0 for a property this component takes, with the number of values it wants (1 to 4); -1 otherwise.
    virtual int FindAnimatedProperty(std::string_view property, int& width) = 0;
    // `count` values, at most the width asked for; fewer leave the rest of the property as it is.
    virtual void SetAnimatedProperty(int id, const float* values, int count) = 0;
};

}  // namespace lip
