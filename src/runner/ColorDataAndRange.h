#pragma once
// Colours for a run of mountain boxes: `range` holds the first and last box index it covers, both inclusive,
// and `color` is indexed by colour id.
#include <vector>

#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

namespace lip {

struct ColorDataAndRange {
    Vector2 range;
    std::vector<Color> color;

    static void Describe(RecordFields<ColorDataAndRange>& f) {
        f.Field("range", &ColorDataAndRange::range).Field("color", &ColorDataAndRange::color);
    }
};

}  // namespace lip
