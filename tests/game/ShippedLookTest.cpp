// What the shipped scenes give the renderer to draw: shadows under everything that stands on the track, a sign on
// every machine, flames on the fire machine before it is lit, and a face with a material for each of its parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameData.h"
#include "game/GameManager.h"
#include "platform/assets/ProceduralMesh.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/motion/ParticleSystem.h"
#include "platform/render/BlobShadow.h"
#include "platform/render/TextMesh.h"
#include "runner/CollactableData.h"
#include "runner/FacialController.h"
#include "runner/FacialEnd.h"
#include "runner/Player.h"
#include "runner/machines/ArmMachine.h"
#include "runner/machines/FireMachine.h"
#include "runner/machines/GateMachine.h"
#include "runner/machines/HolderMachine.h"
#include "runner/machines/RainbowMachine.h"
#include "runner/machines/ShadeMachine.h"
#include "services/VexoBridge.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// Every test gets its own Harness, but the VexoBridge statics outlast it, so they are reset on
// both sides of a test to keep state from leaking in or out.
class ShippedLookTest : public ::testing::Test {
protected:
    void SetUp() override { VexoBridge::ResetStatics(); }
    void TearDown() override { VexoBridge::ResetStatics(); }

    // Writes the level number to both progress values before the scene loads, then returns the
    // entry of the manager's levels at that same index: Load(5) gives levels[5], so the number is
    // used as it is, not less one. A failed load or an absent manager gives null, which callers
    // must assert on before using the result.
    GameObject* Load(int level) {
        GameData::SetLevel(level);
        GameData::SetGlobalLevel(level);
        if (!h.engine().LoadSceneNow("Game")) return nullptr;
        h.Step(2);
        GameManager* gm = GameManager::instance;
        return gm ? gm->levels[static_cast<size_t>(level)].Get() : nullptr;
    }
    // The loop returns on its first pass, so only the first TextMesh counts, even an inactive one.
    // A machine without any gives an empty string, which matches none of the expected signs.
    static std::string SignOf(GameObject* machine) {
        for (TextMesh* t : machine->GetComponentsInChildren<TextMesh>(true)) return t->text;
        return "";
    }
    // A null object or one without a BlobShadow counts as casting nothing. The footprint is read
    // only after Cast has succeeded, and it must also be wide and dark enough to notice, so a
    // shadow that is cast but tiny or nearly transparent fails too.
    static bool CastsOnTheTrack(GameObject* go) {
        BlobShadow* s = go ? go->GetComponent<BlobShadow>() : nullptr;
        BlobShadow::Footprint f;
        return s && s->Cast(f) && f.size.x > 0.3f && f.alpha > 0.1f;
    }

    Harness h;
};

// Level 5 holds every kind of machine.
TEST_F(ShippedLookTest, EverythingOnTheTrackCastsAShadowAndEveryMachineNamesWhatItDoes) {
    GameObject* level = Load(5);
    ASSERT_NE(level, nullptr);
    struct Kind {
        std::vector<GameObject*> roots;
        const char* sign;
    };
    // Generic because each search yields pointers to a different component type, while the table
    // below needs plain GameObjects.
    auto roots = [&](auto components) {
        std::vector<GameObject*> out;
        for (auto* c : components) out.push_back(c->gameObject());
        return out;
    };
    std::vector<GameObject*> shades, shapes, gates;
    // One class serves two signs: a shadeId of -1 marks a shape machine, any other value a colour
    // machine.
    for (ShadeMachine* m : level->GetComponentsInChildren<ShadeMachine>(true))
        (m->shadeId == -1 ? shapes : shades).push_back(m->gameObject());
    // Gates of other types are left out, so nothing here demands a SELL sign or a shadow of them.
    for (GateMachine* g : level->GetComponentsInChildren<GateMachine>(true))
        if (g->gateType == eGateType::elevatorBelt) gates.push_back(g->gameObject());
    const Kind kinds[] = {
        {shades, "COLOR"},
        {shapes, "SHAPE"},
        {roots(level->GetComponentsInChildren<RainbowMachine>(true)), "RAINBOW"},
        {roots(level->GetComponentsInChildren<HolderMachine>(true)), "CASE"},
        {roots(level->GetComponentsInChildren<ArmMachine>(true)), "GRAB"},
        {roots(level->GetComponentsInChildren<FireMachine>(true)), "FIRE"},
        {gates, "SELL"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.sign);
        // Without this, a kind missing from the level would pass, as the loop below would have
        // nothing to check.
        ASSERT_FALSE(k.roots.empty());
        for (GameObject* m : k.roots) {
            EXPECT_TRUE(CastsOnTheTrack(m));
            EXPECT_EQ(SignOf(m), k.sign);
        }
    }
    auto lipsticks = level->GetComponentsInChildren<CollactableData>(true);
    ASSERT_FALSE(lipsticks.empty());
    for (CollactableData* l : lipsticks) EXPECT_TRUE(CastsOnTheTrack(l->gameObject())) << l->gameObject()->name;
    Player* player = nullptr;
    // The player is looked up in the whole active scene, not under the level's root, and the first
    // one found is kept. The shadow is then expected on its mainPlayer object.
    for (GameObject* go : h.world().activeScene().AllObjects())
        if (!player) player = go->GetComponent<Player>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(CastsOnTheTrack(player->mainPlayer.Get()));
}

TEST_F(ShippedLookTest, TheFireMachineBurnsSmallFlamesBeforeItIsLitThatCoolAsTheyRise) {
    GameObject* level = Load(5);
    ASSERT_NE(level, nullptr);
    auto fires = level->GetComponentsInChildren<FireMachine>(true);
    ASSERT_FALSE(fires.empty());
    GameObject* fire = fires[0]->gameObject();
    // The search above also returns inactive machines, so this one is switched on before time
    // runs. The particle search further down takes active objects only, which keeps effects under
    // the unlit FireEffect out of the count.
    fire->SetActive(true);
    h.StepSeconds(0.5);
    ASSERT_FALSE(fire->transform()->Find("FireEffect")->gameObject()->activeSelf()) << "not lit yet";
    int burning = 0;
    for (ParticleSystem* ps : fire->GetComponentsInChildren<ParticleSystem>(false)) {
        // Skipping empty systems also keeps the particles()[0] below valid.
        if (ps->particleCount() == 0) continue;
        ++burning;
        // Finds the youngest and oldest live particle in one pass, both starting from the first.
        // The strict comparisons that follow need two particles of different age: with a single
        // one, both pointers would be the same and every check would fail.
        const Particle *young = &ps->particles()[0], *old = young;
        for (const Particle& p : ps->particles()) {
            if (p.age < young->age) young = &p;
            if (p.age > old->age) old = &p;
        }
        EXPECT_GT(old->position.y, young->position.y) << "flames rise";
        EXPECT_LT(old->color.a, young->color.a);
        EXPECT_LT(old->color.g, young->color.g) << "from yellow towards red";
        EXPECT_LT(old->size, young->size);
    }
    // The exact count also catches the case where every system was skipped as empty and no flame
    // was compared.
    EXPECT_EQ(burning, 2) << "a pilot flame on each burner";
}

TEST_F(ShippedLookTest, TheFaceHasAMaterialForEachPartOfItsHead) {
    GameObject* level = Load(3);
    ASSERT_NE(level, nullptr);
    auto faces = level->GetComponentsInChildren<FacialController>(true);
    ASSERT_EQ(faces.size(), 1u);
    Renderer* head = faces[0]->ren.Get();
    ASSERT_NE(head, nullptr);
    const auto& mats = head->sharedMaterials();
    // Must stop the test on a mismatch, because fixed indices up to 4 are read from this list
    // below.
    ASSERT_EQ(mats.size(), static_cast<size_t>(ProceduralMesh::kFaceSubMeshes));
    for (const auto& m : mats) ASSERT_NE(m, nullptr);
    // Whites, lids and lips must read apart from the skin and from each other.
    const Color skin = mats[0]->color(), irises = mats[1]->color(), whites = mats[3]->color();
    // Sums the absolute differences of red, green and blue and ignores alpha. White (1, 1, 1)
    // against (0.2, 0.3, 0.4) gives 0.8 + 0.7 + 0.6 = 2.1, which would pass the 1.5 limit below.
    auto apart = [](Color a, Color b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
    EXPECT_GT(apart(whites, irises), 1.5f);
    EXPECT_GT(apart(whites, skin), 0.3f);
    EXPECT_GT(apart(mats[4]->color(), skin), 0.05f) << "a closed lid must not vanish into the skin";
}

}  // namespace
