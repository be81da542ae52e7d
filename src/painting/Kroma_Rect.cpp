/*
 * Grows and compares pixel rectangles, treating equal bounds on an axis as empty.
 */
#include "painting/Kroma_Rect.h"

#include <algorithm>

namespace lip {

void Kroma_Rect::Set(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
    XMin = xMin;
    XMax = xMax;
    YMin = yMin;
    YMax = yMax;
}

void Kroma_Rect::Add(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax) {
    // Without this case, adding [5, 8) to a cleared axis would give [0, 8) instead of [5, 8).
    if (XMin == XMax) {
        XMin = xMin;
        XMax = xMax;
    } else {
        XMin = std::min(XMin, xMin);
        XMax = std::max(XMax, xMax);
    }
    if (YMin == YMax) {
        YMin = yMin;
        YMax = yMax;
    } else {
        YMin = std::min(YMin, yMin);
        YMax = std::max(YMax, yMax);
    }
}

bool Kroma_Rect::Overlaps(const Kroma_Rect& other) const {
    // An empty [2, 2) inside [0, 4) would otherwise pass the comparisons below.
    if (XMin == XMax || YMin == YMax || other.XMin == other.XMax || other.YMin == other.YMax) return false;
    return XMin < other.XMax && XMax > other.XMin && YMin < other.YMax && YMax > other.YMin;
}

}  // namespace lip
