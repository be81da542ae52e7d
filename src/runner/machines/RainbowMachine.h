#pragma once
// Hands each lipstick that passes the next shade of colorRange (x to y, both inclusive), cycling; the shape a
// lipstick shows is kept, and one without a shape gets the first. The counter is never reset while the level runs,
// and it starts at 0, so the first lipstick gets shade 0 when 0 lies inside the range. The runner only cheers.
#include "platform/core/FieldCodec.h"
#include "runner/machines/Machine.h"

namespace lip {

// The first and last shade id a rainbow machine hands out. Written in files as [x, y].
struct ShadeIdRange {
    int x = 0;
    int y = 0;
};

template <>
struct FieldCodec<ShadeIdRange> {
    static bool Read(const Json& v, ShadeIdRange& out, LoadContext& ctx);
    static Json Write(ShadeIdRange r, SaveContext&) { return Json::array({r.x, r.y}); }
};

class RainbowMachine : public Machine {
    LIP_COMPONENT(RainbowMachine, Machine)
public:
    ShadeIdRange colorRange;

    void OnObjectTrigger(Collider* col, TriggerMachine* machine) override;

    int currentColor() const { return currentColor_; }

    static void Describe(Fields<RainbowMachine>& f) { f.Field("colorRange", &RainbowMachine::colorRange, "[first, last] shade id handed out in turn"); }

private:
    int currentColor_ = 0;
};

}  // namespace lip
