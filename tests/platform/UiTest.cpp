/*
 * Exercises the canvas UI from layout to clicks: canvas units turned into screen pixels, anchors,
 * image fills, hit testing and buttons. The fixture puts a canvas on a 540 x 960 screen, where a
 * canvas unit is half a pixel; tests hang widgets under it, queue pointer events on the harness
 * and step frames so that the event system acts on them. Screen rectangles are in pixels from the
 * bottom left, while anchored positions and sizes are in canvas units. Screen is static state
 * shared by the tests, so it is reset around them. The last test loads its canvas from scene text
 * instead.
 */
#include <gtest/gtest.h>

#include "platform/core/ComponentType.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/motion/TweenChain.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventSystem.h"
#include "support/Harness.h"

using namespace lip;
using lip::test::Harness;

namespace {

// Compares within a tolerance because the rectangles come out of float scaling and anchor
// fractions, which need not land on exact pixels.
void ExpectRect(Rect a, Rect b, float tol = 0.01f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.width, b.width, tol);
    EXPECT_NEAR(a.height, b.height, tol);
}

class UiTest : public ::testing::Test {
protected:
    Harness h;
    GameObject* canvasGo = nullptr;
    Canvas* canvas = nullptr;
    void SetUp() override {
        // Reset before the canvas is made, so that a size or safe area set by an earlier test
        // cannot change the 0.5 scale on which the expected pixels rest.
        Screen::Reset();
        canvasGo = h.Create("Canvas");
        canvasGo->AddComponent<RectTransform>();
        canvas = canvasGo->AddComponent<Canvas>();
    }
    void TearDown() override { Screen::Reset(); }

    // A null parent means the canvas itself. Anchors and pivot keep their defaults, which the
    // tests take to be the centre: position {0, 0} puts the widget's middle on its parent's
    // middle.
    RectTransform* Widget(const std::string& name, GameObject* parent, Vector2 anchoredPosition, Vector2 size) {
        GameObject* go = h.Create(name, parent ? parent : canvasGo);
        auto* rt = go->AddComponent<RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(anchoredPosition);
        return rt;
    }
    // Takes screen pixels, not canvas units. Press and release each get a frame of their own, so
    // the click has been delivered by the time this returns.
    void Tap(float x, float y) {
        h.input().PointerDown(x, y);
        h.Step();
        h.input().PointerUp(x, y);
        h.Step();
    }
};

TEST_F(UiTest, CanvasScalesWithTheScreen) {
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);  // 540 x 960 against 1080 x 1920
    EXPECT_EQ(canvas->size(), (Vector2{1080, 1920}));
    Screen::SetSize(1080, 1080);  // wider than the reference: halfway between width and height matching
    // The width ratio is 1080/1080 = 1 and the height ratio 1080/1920 = 0.5625. Halfway is their
    // geometric mean, 0.75, not the average 0.78.
    EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(1.0f * 0.5625f), 1e-4f);
    // Zero matches the width alone, which leaves the ratio of 1. The new value counts at once,
    // without a frame in between.
    canvas->matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
}

TEST_F(UiTest, WorldPositionUnderACanvasIsScreenPixels) {
    RectTransform* hand = Widget("Hand", nullptr, {100, -200}, {80, 80});
    EXPECT_EQ(hand->transform()->position(), (Vector3{270 + 50, 480 - 100, 0}));
    hand->transform()->SetPosition({400, 300, 0});  // a hint following the finger
    ExpectRect(hand->ScreenRect(), {380, 280, 40, 40});
    // The move is read back into canvas units: (400 - 270) / 0.5 = 260 and (300 - 480) / 0.5 =
    // -360.
    EXPECT_EQ(hand->anchoredPosition(), (Vector2{260, -360}));

    Screen::SetSize(1080, 1920);  // the canvas follows the screen by the next frame
    h.Step();
    EXPECT_EQ(canvasGo->transform()->position(), (Vector3{540, 960, 0}));
    EXPECT_FLOAT_EQ(canvasGo->transform()->localScale().x, 1.0f);
    // The anchored position survived the resize: the centre is now 540 + 260 = 800 and 960 - 360 =
    // 600, and half of the 80 pixel size comes off each.
    ExpectRect(hand->ScreenRect(), {760, 560, 80, 80});  // the same layout at twice the pixels
}

TEST_F(UiTest, PanelAnchoredToTheSafeAreaCoversIt) {
    struct Case {
        int w, h;
        Rect safe;
    } cases[] = {{540, 960, {0, 0, 540, 960}}, {1125, 2436, {0, 102, 1125, 2202}}, {2436, 1125, {132, 63, 2172, 1062}}};
    for (const auto& c : cases) {
        Screen::SetSize(c.w, c.h);
        Screen::SetSafeArea(c.safe);
        // With a zero size delta the panel is exactly the span between its anchors, so anchors
        // given as fractions of the screen must reproduce the safe area in pixels.
        RectTransform* panel = Widget("Panel", nullptr, {0, 0}, {0, 0});
        const Rect s = Screen::safeArea();
        panel->SetAnchorMin({s.x / c.w, s.y / c.h});
        panel->SetAnchorMax({(s.x + s.width) / c.w, (s.y + s.height) / c.h});
        ExpectRect(panel->ScreenRect(), c.safe, 0.05f);
        EXPECT_EQ(panel->anchoredPosition(), (Vector2{0, 0}));
        Destroy(panel->gameObject());
        h.Step();
    }
}

TEST_F(UiTest, AnchoredPositionFollowsLocalMovesAndAnchorChanges) {
    RectTransform* list = Widget("List", nullptr, {0, 0}, {400, 1000});
    RectTransform* row = Widget("Row", list->gameObject(), {0, 0}, {400, 100});
    // Moving the anchors and pivot to the top edge keeps the anchored position at zero, so it is
    // the local position that changes: half the list's height, 1000 / 2 = 500.
    row->SetAnchorMin({0.5f, 1});
    row->SetAnchorMax({0.5f, 1});
    row->SetPivot({0.5f, 1});
    EXPECT_EQ(row->anchoredPosition(), (Vector2{0, 0}));
    EXPECT_EQ(row->localPosition(), (Vector3{0, 500, 0}));  // the top edge of the list
    ExpectRect(row->ScreenRect(), {170, 680, 200, 50});  // canvas y 400..500, at half a pixel per unit

    TweenChain::MoveLocalY(row->gameObject(), 700, 0.5f);  // the leaderboard scrolls its rows this way
    h.Step(40);
    // The tween writes the local position, and the anchored one must follow: 700 less the anchor's
    // 500 is 200. The forty steps have to outlast the half-second tween.
    EXPECT_EQ(row->anchoredPosition(), (Vector2{0, 200}));

    list->SetAnchorMin({0, 0});
    list->SetAnchorMax({1, 1});
    list->SetSizeDelta({-80, 0});  // stretched: the canvas width less 80
    // With anchors at both sides, the size delta is added to the parent's width: 1080 - 80 = 1000.
    EXPECT_EQ(list->rect().width, 1000.0f);
    EXPECT_EQ(list->anchoredPosition(), (Vector2{0, 0}));
}

TEST_F(UiTest, ImageFillIsClampedAndShapesTheFilledPart) {
    GameObject* bar = Widget("Bar", nullptr, {0, 0}, {100, 20})->gameObject();
    auto* img = bar->AddComponent<Image>();
    img->SetFillAmount(1.7f);
    EXPECT_EQ(img->fillAmount(), 1.0f);
    img->SetFillAmount(-0.2f);
    EXPECT_EQ(img->fillAmount(), 0.0f);
    img->type = ImageType::Filled;
    img->SetFillAmount(0.25f);
    // Points are fractions of the image's own rectangle. A quarter filled from the left ends at x
    // = 0.25, so 0.2 is inside and 0.3 outside; origin 1 fills from the right, from 0.75 on.
    EXPECT_TRUE(img->IsFilledAt({0.2f, 0.5f}));
    EXPECT_FALSE(img->IsFilledAt({0.3f, 0.5f}));
    img->fillOrigin = 1;
    EXPECT_TRUE(img->IsFilledAt({0.8f, 0.5f}));
    img->fillMethod = FillMethod::Radial360;
    img->fillOrigin = 0;  // clockwise from the top: the top-right quarter
    EXPECT_TRUE(img->IsFilledAt({0.9f, 0.9f}));
    EXPECT_FALSE(img->IsFilledAt({0.1f, 0.9f}));
    // Counter-clockwise from the top, the same quarter becomes the top-left one.
    img->fillClockwise = false;
    EXPECT_TRUE(img->IsFilledAt({0.1f, 0.9f}));
}

// In pixels, "Under" spans x 220 to 320 and "Over" 245 to 345, with the label at 270 to 320 inside
// "Over". The tap positions are picked from these spans, so moving or resizing a widget means
// choosing them again.
TEST_F(UiTest, PressGoesToTheTopmostWidgetAndRemovedListenersStayQuiet) {
    // Screen centre is canvas (0, 0); a canvas unit is half a pixel.
    RectTransform* under = Widget("Under", nullptr, {0, 0}, {200, 200});
    under->gameObject()->AddComponent<Image>();
    auto* underButton = under->gameObject()->AddComponent<Button>();
    RectTransform* over = Widget("Over", nullptr, {50, 0}, {200, 200});
    over->gameObject()->AddComponent<Image>();
    auto* overButton = over->gameObject()->AddComponent<Button>();
    RectTransform* label = Widget("Label", over->gameObject(), {0, 0}, {100, 40});
    label->gameObject()->AddComponent<Text>();  // the button's own text: hits go up to the button

    std::vector<std::string> clicks;
    underButton->AddListener([&] { clicks.push_back("under"); });
    // Removal goes by the id that AddListener returns, and must leave the listener added after it
    // in place.
    int removed = overButton->AddListener([&] { clicks.push_back("removed"); });
    overButton->AddListener([&] { clicks.push_back("over"); });
    overButton->RemoveListener(removed);

    Tap(270, 480);  // inside both: the later sibling is on top
    Tap(280, 480);  // on the label
    Tap(230, 480);  // only "Under" is there
    EXPECT_EQ(clicks, (std::vector<std::string>{"over", "over", "under"}));

    clicks.clear();
    overButton->interactable = false;
    Tap(290, 480);  // a disabled button still covers the one below
    overButton->interactable = true;
    // Even with no listeners the button takes the hit. If the tap fell through, "under" would show
    // up in clicks.
    overButton->RemoveAllListeners();
    Tap(290, 480);
    EXPECT_TRUE(clicks.empty());
    // A point with no widget under it gives null, which is how a press is left to the game.
    EXPECT_EQ(UiEventSystem::Current()->Raycast({10, 10}), nullptr);
}

// A held button shrinks and springs back once let go; a release near its edge still clicks, since the release is
// judged on the whole button rather than the shrunken one.
TEST_F(UiTest, ButtonsPressDownAndSpringBackWithoutLosingEdgeClicks) {
    RectTransform* rect = Widget("B", nullptr, {0, 0}, {200, 100});  // 100 x 50 pixels at the centre
    GameObject* go = rect->gameObject();
    go->AddComponent<Image>();
    auto* b = go->AddComponent<Button>();
    int clicks = 0;
    b->AddListener([&] { ++clicks; });
    h.input().PointerDown(270, 480);
    h.Step(10);
    EXPECT_NEAR(go->transform()->localScale().x, b->pressScale, 1e-4f);
    // The button's right edge is at 270 + 50 = 320 at rest. Pressed, it is at 270 + 50 *
    // pressScale, which has to stay below 318 for this to test the edge.
    h.input().PointerMove(318, 480);  // inside the rest size, outside the pressed one
    h.Step();
    h.input().PointerUp(318, 480);
    h.Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_LT(go->transform()->localScale().x, 1.0f) << "it springs back rather than jumps";
    // The extra 0.05 s makes sure the spring has ended, since the scale is then compared exactly
    // with one.
    h.StepSeconds(Button::kSpringTime + 0.05);
    EXPECT_EQ(go->transform()->localScale(), Vector3::One());

    // A press the pointer leaves is let go without a click, and the button comes back to its size all the same.
    h.input().PointerDown(270, 480);
    h.Step(10);
    h.input().PointerUp(10, 10);
    h.StepSeconds(Button::kSpringTime + 0.05);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(go->transform()->localScale(), Vector3::One());
}

// A press that lands on a button belongs to the UI until it is released, wherever the pointer
// goes. Input must hide the press, the drag and the release from the game, even though the pointer
// is off the button by then.
TEST_F(UiTest, ReleaseAwayFromTheButtonCancelsAndCaptureLastsThePress) {
    RectTransform* b = Widget("B", nullptr, {0, 0}, {100, 100});
    b->gameObject()->AddComponent<Image>();
    int clicks = 0;
    b->gameObject()->AddComponent<Button>()->AddListener([&] { ++clicks; });
    h.input().PointerDown(270, 480);
    h.Step();
    EXPECT_TRUE(UiEventSystem::Current()->pointerCaptured());
    EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "the game does not see a press taken by a button";
    EXPECT_FALSE(Input::GetMouseButton(0));
    h.input().PointerMove(10, 10);
    h.Step();
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f) << "nor its drag";
    h.input().PointerUp(10, 10);
    h.Step();
    EXPECT_FALSE(Input::GetMouseButtonUp(0)) << "nor its release";
    EXPECT_EQ(clicks, 0);
    // The capture is over after the release frame, yet that same frame still hid the button-up
    // above. Dropping the capture before the game reads its input would let the release through.
    EXPECT_FALSE(UiEventSystem::Current()->pointerCaptured());

    h.input().PointerDown(10, 10);  // a press on nothing is the game's
    h.Step();
    EXPECT_FALSE(UiEventSystem::Current()->pointerCaptured());
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    h.input().PointerUp(10, 10);
    h.Step();
}

// Receives button calls bound by name in scene text. The names given in Describe are the strings
// an onClick entry uses, so the two must match. The starting values 0 and -1 differ from what the
// calls leave, which shows whether they arrived.
class ClickTarget : public Component {
    LIP_COMPONENT(ClickTarget, Component)
public:
    int claims = 0;
    int mode = -1;
    void ButtonClaim() { ++claims; }
    void ButtonSetMode(int val) { mode = val; }
    static void Describe(Fields<ClickTarget>& f) {
        f.Method("ButtonClaim", &ClickTarget::ButtonClaim).Method("ButtonSetMode", &ClickTarget::ButtonSetMode);
    }
};
LIP_REGISTER_COMPONENT(ClickTarget)

TEST(UiScene, ButtonsBindMethodsAndPanelsLoadTheirLayout) {
    Screen::Reset();
    Harness h;
    // The three onClick entries cover a plain method, a name that does not exist and a method with
    // an int argument. The bad one sits in the middle to show that it does not stop the entry
    // after it.
    ASSERT_TRUE(h.LoadSceneText(R"({"objects": [
      {"id": 1, "name": "Page", "components": [{"type": "ClickTarget"}]},
      {"id": 2, "name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"id": 3, "name": "Claim", "components": [
          {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "sizeDelta": [300, 120],
           "anchoredPosition": [0, 200]},
          {"type": "Image", "color": [1, 0, 0, 1]},
          {"type": "Button", "onClick": [{"target": 1, "method": "ButtonClaim"}, {"target": 1, "method": "Nope"},
                                         {"target": 1, "method": "ButtonSetMode", "argument": 3}]}]}]}]})"));
    auto* claim = h.world().Find("Canvas/Claim")->GetComponent<RectTransform>();
    EXPECT_EQ(claim->anchoredPosition(), (Vector2{0, 200}));
    // Anchored to the bottom centre, the button's middle is at (270, 200 / 2 = 100) pixels and its
    // size is 150 x 60, so the press at (270, 100) hits its centre.
    ExpectRect(claim->ScreenRect(), {195, 70, 150, 60});
    h.input().PointerDown(270, 100);
    h.Step();
    h.input().PointerUp(270, 100);
    h.Step();
    EXPECT_EQ(h.world().Find("Page")->GetComponent<ClickTarget>()->claims, 1);
    EXPECT_EQ(h.world().Find("Page")->GetComponent<ClickTarget>()->mode, 3) << "an int method gets the call's argument";
    EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "has Nope"));
}

}  // namespace
