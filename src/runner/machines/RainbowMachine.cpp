/*
 * Reads a shade range from a two-element array and steps through it, one shade per lipstick
 * contact.
 */
#include "runner/machines/RainbowMachine.h"

#include "runner/CollactableData.h"
#include "runner/Player.h"

namespace lip {

LIP_REGISTER_COMPONENT(RainbowMachine)

bool FieldCodec<ShadeIdRange>::Read(const Json& v, ShadeIdRange& out, LoadContext& ctx) {
    if (!v.is_array() || v.size() != 2) {
        ctx.Error(std::string("expected [first, last] shade ids, got ") + JsonKindName(v));
        return false;
    }
    // Filled as a local first, so a bad second number leaves out untouched instead of half
    // changed.
    ShadeIdRange r;
    if (!FieldCodec<int>::Read(v[0], r.x, ctx) || !FieldCodec<int>::Read(v[1], r.y, ctx)) return false;
    out = r;
    return true;
}

void RainbowMachine::OnObjectTrigger(Collider* col, TriggerMachine* /*machine*/) {
    // Checked on every contact, the runner's too. A range given backwards (x > y) keeps handing out x.
    if (currentColor_ < colorRange.x || currentColor_ > colorRange.y) currentColor_ = colorRange.x;
    if (CollactableData* item = LipstickOf(col)) {
        int shape = item->currentShapeId == -1 ? 0 : item->currentShapeId;
        item->EnableShadeWithColor(currentColor_, shape, costIncreaseBy);
        // With a range of 2 to 4, the counter goes from 0 to 2, lipsticks get 2, 3 and 4, and the
        // 5 left behind returns to 2 at the next contact.
        currentColor_ += 1;
    } else if (RunnerOf(col)) {
        PlaySound(eSoundClipType::wowGirl);
    }
}

}  // namespace lip
