/*
 * Turns keys between JSON arrays and fixed four-float records, and samples a curve by finding the
 * keys around a time and blending linearly between them.
 */
#include "platform/assets/AnimationClip.h"

#include <algorithm>

namespace lip {

bool FieldCodec<AnimationKey>::Read(const Json& v, AnimationKey& out, LoadContext& ctx) {
    float f[5];
    size_t n = 0;
    if (!detail::ReadFloats(v, f, 2, 5, n, ctx)) return false;
    out.time = f[0];
    // The first float is the time, so [0.5, 80, 0, 0] has n = 4 and count = 3, and value[3]
    // becomes 0.
    out.count = static_cast<int>(n - 1);
    for (int i = 0; i < 4; ++i) out.value[i] = i < out.count ? f[i + 1] : 0.0f;
    return true;
}

Json FieldCodec<AnimationKey>::Write(const AnimationKey& k, SaveContext&) {
    Json a = Json::array({k.time});
    for (int i = 0; i < k.count; ++i) a.push_back(k.value[i]);
    return a;
}

int AnimationCurve::width() const {
    if (keys.empty()) return 0;
    int w = 4;
    for (const auto& k : keys) w = std::min(w, k.count);
    return w;
}

void AnimationCurve::Evaluate(float t, float* out) const {
    const int w = width();
    if (w == 0) return;
    // The first key after t; keys are few, and usually sampled in order, so a linear walk is fine.
    size_t next = 0;
    while (next < keys.size() && keys[next].time <= t) ++next;
    // Outside the keys, or when stepping, one key is copied unblended. Otherwise -80 at 0 and 80
    // at 0.5 give u = 0.5 and the value 0 at t = 0.25.
    if (next == 0 || next == keys.size() || step) {
        const AnimationKey& k = keys[next == 0 ? 0 : next - 1];
        std::copy(k.value, k.value + w, out);
        return;
    }
    const AnimationKey& a = keys[next - 1];
    const AnimationKey& b = keys[next];
    const float span = b.time - a.time;
    const float u = span > 0 ? (t - a.time) / span : 1.0f;
    for (int i = 0; i < w; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * u;
}

// A set length wins even over later keys; otherwise only each curve's last key counts, which needs
// keys in time order.
float AnimationClip::Duration() const {
    if (length > 0) return length;
    float end = 0;
    for (const auto& c : curves)
        if (!c.keys.empty()) end = std::max(end, c.keys.back().time);
    for (const auto& e : events) end = std::max(end, e.time);
    return end;
}

}  // namespace lip
