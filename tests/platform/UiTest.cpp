// The screen overlay: hit order, the pointer-over-UI flag, clicks and their bubbling, the
// click event's two listener lists, stretched rectangles, and the designer field names.
#include "support/SceneFixture.h"

#include "platform/ui/Ui.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sf::test {
namespace {

// Builds overlay scenes from boxes under one canvas and checks what lies under a point, which
// button a press and release click, and how rectangles are laid out. Pointer helpers feed one
// state and run one frame, so a tap takes two frames. Buttons append their object's name to a
// shared list, which tests clear between steps. Later tests go without the pointer: they invoke a
// click event directly, lay out overlays in worlds of their own, or pass components a recorder to
// learn which fields they describe.
class UiTest : public SceneFixture {
public: // the hit cases below change the scene from outside
    using SceneFixture::object;
    using SceneFixture::world;
    UiTest() { canvas.addComponent<Canvas>(); }

    // A raycast target of `size` pixels centred on `center`.
    SceneObject& box(std::string name, Vec2 center, SceneObject* parent = nullptr, Vec2 size = {100, 100}) {
        // A box without a parent goes under the canvas, because a graphic outside one is not hit.
        // The position is set in world space, so the centre is a screen point whatever the
        // parent's own place.
        SceneObject& o = object(std::move(name), parent ? parent : &canvas);
        o.transform().setPosition({center, 0});
        o.addComponent<RectTransform>()->size = size;
        o.addComponent<Image>();
        return o;
    }
    // A button that notes each click of it in `clicks`, by its object name.
    Button& button(SceneObject& o) {
        Button* b = o.addComponent<Button>();
        // The name is copied into the listener, which therefore needs nothing from the object when
        // it runs.
        b->onClick().addListener([this, name = o.name()] { clicks.push_back(name); });
        return *b;
    }
    void press(Vec2 p) { pointer(true, p); }
    // Feeds the same state as a press. What makes it a move is that the pointer was already down
    // in the frame before.
    void move(Vec2 p) { pointer(true, p); }
    void release(Vec2 p) { pointer(false, p); }
    void tap(Vec2 p) {
        press(p);
        release(p);
    }
    void pointer(bool held, Vec2 p) {
        world.input().feed(held, p);
        step();
    }
    std::string hitName(Vec2 p) {
        // A miss comes back as null and is turned into a name, so a test can expect it like any
        // other result.
        SceneObject* o = world.ui().hit(p);
        return o ? o->name() : "none";
    }

    // Created by its initializer before the constructor body runs, which then turns it into a
    // canvas.
    SceneObject& canvas = object("Canvas");
    std::vector<std::string> clicks;
};

// --- hit order ------------------------------------------------------------------------------

// Two overlapping siblings, A then B; the probe point lies in both.
struct HitCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture. All they need comes in
    // as arguments, which is also why the fixture makes its members public.
    void (*change)(UiTest&, SceneObject& a, SceneObject& b);
    const char* expected;
};

class UiHitTest : public UiTest, public ::testing::WithParamInterface<HitCase> {};

// A covers x from 50 to 150 and B from 100 to 200, so x = 125 lies in both.
const Vec2 kProbe{125, 100};

TEST_P(UiHitTest, TopmostTargetUnderThePointer) {
    SceneObject& a = box("A", {100, 100});
    SceneObject& b = box("B", {150, 100});
    // Changes the scene after both boxes exist and asks for the hit without running a frame, so
    // the answer has to come from the scene as it stands.
    GetParam().change(*this, a, b);
    EXPECT_EQ(hitName(kProbe), GetParam().expected);
}

// In the first case nothing changes and B wins. In the others, "A" means the change took B out of
// the way, and "B" means it made no difference. The last argument makes each case's name the
// test's name, so names must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, UiHitTest,
    ::testing::Values(
        HitCase{"LaterSiblingCovers", [](UiTest&, SceneObject&, SceneObject&) {}, "B"},
        HitCase{"NonTargetIsSkipped",
                [](UiTest&, SceneObject&, SceneObject& b) { b.getComponent<Image>()->raycastTarget = false; },
                "A"},
        HitCase{"InactiveDoesNotBlock", [](UiTest&, SceneObject&, SceneObject& b) { b.setActive(false); },
                "A"},
        HitCase{"DisabledGraphicDoesNotBlock",
                [](UiTest&, SceneObject&, SceneObject& b) { b.getComponent<Image>()->setEnabled(false); },
                "A"},
        HitCase{"GroupNotBlockingRaycasts",
                [](UiTest&, SceneObject&, SceneObject& b) {
                    b.addComponent<CanvasGroup>()->blocksRaycasts = false;
                },
                "A"},
        HitCase{"GroupOnAnAncestor",
                [](UiTest& t, SceneObject&, SceneObject& b) {
                    // The group is created after A, so B stays above A when moved into it. Only
                    // the group's flag can then let the hit through to A.
                    SceneObject& group = t.object("Group", &t.canvas);
                    group.addComponent<CanvasGroup>()->blocksRaycasts = false;
                    b.transform().setParent(&group.transform());
                },
                "A"},
        HitCase{"DisabledGroupHasNoEffect",
                [](UiTest&, SceneObject&, SceneObject& b) {
                    auto* g = b.addComponent<CanvasGroup>();
                    g->blocksRaycasts = false;
                    // The flag alone would give "A", as in the cases above. Switching the group
                    // component off has to cancel it.
                    g->setEnabled(false);
                },
                "B"},
        HitCase{"InvisibleGroupStillBlocks",
                [](UiTest&, SceneObject&, SceneObject& b) { b.addComponent<CanvasGroup>()->alpha = 0; }, "B"},
        HitCase{"ChildIsDrawnOverItsParent",
                [](UiTest& t, SceneObject&, SceneObject& b) {
                    t.box("BChild", kProbe, &b, {10, 10});
                },
                "BChild"},
        HitCase{"ChildOfEarlierSiblingStaysUnder",
                [](UiTest& t, SceneObject& a, SceneObject&) {
                    // Drawing order goes through the hierarchy depth first: A, AChild, B. A child
                    // cannot rise above its parent's later sibling.
                    t.box("AChild", kProbe, &a, {10, 10});
                },
                "B"},
        HitCase{"WithoutRectTransformNothingIsHit",
                [](UiTest& t, SceneObject&, SceneObject& b) {
                    // Only the component is destroyed. The object and its image stay, but without
                    // a rectangle there is no area to test the point against.
                    t.world.destroy(*b.getComponent<RectTransform>());
                },
                "A"},
        HitCase{"ZeroSizeIsNotHit",
                [](UiTest&, SceneObject&, SceneObject& b) {
                    // One empty side is enough to rule out a hit, although the height is still
                    // 100.
                    b.getComponent<RectTransform>()->size = {0, 100};
                },
                "A"},
        HitCase{"OutsideACanvasIsNotUi",
                [](UiTest& t, SceneObject&, SceneObject&) {
                    // Has a rectangle and a graphic at the probe point, but is a root with no
                    // canvas above it.
                    SceneObject& loose = t.object("Loose");
                    loose.transform().setPosition({kProbe, 0});
                    loose.addComponent<RectTransform>();
                    loose.addComponent<Image>();
                },
                "B"},
        HitCase{"LaterCanvasIsOnTop",
                [](UiTest& t, SceneObject&, SceneObject&) {
                    t.object("Overlay").addComponent<Canvas>();
                    t.box("OverlayBox", kProbe, t.world.find("Overlay"));
                },
                "OverlayBox"},
        HitCase{"CanvasOrderIsHierarchyOrderNotCreationOrder",
                [](UiTest& t, SceneObject&, SceneObject&) {
                    // Starts as the case before, where the overlay wins. The first canvas then
                    // moves under a root that comes last, so B wins although its canvas is the
                    // older one.
                    t.object("Overlay").addComponent<Canvas>();
                    t.box("OverlayBox", kProbe, t.world.find("Overlay"));
                    SceneObject& late = t.object("Late"); // a root after the overlay's
                    t.canvas.transform().setParent(&late.transform());
                },
                "B"},
        HitCase{"NestedCanvasKeepsItsPlace",
                [](UiTest& t, SceneObject& a, SceneObject&) {
                    // A canvas inside another is not sorted as a separate layer. It is drawn
                    // within A and so stays below B; treated as a later canvas, it would put
                    // InnerBox on top.
                    SceneObject& inner = t.object("Inner", &a);
                    inner.addComponent<Canvas>();
                    t.box("InnerBox", kProbe, &inner);
                },
                "B"},
        HitCase{
            "DisabledCanvasHidesAll",
            [](UiTest& t, SceneObject&, SceneObject&) { t.canvas.getComponent<Canvas>()->setEnabled(false); },
            "none"},
        HitCase{
            "WorldSpaceCanvasIsNotHitTested",
            [](UiTest& t, SceneObject&, SceneObject&) { t.canvas.getComponent<Canvas>()->worldSpace = true; },
            "none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UiTest, PointerOverUiFollowsThePointerEveryFrame) {
    box("A", {100, 100});
    world.input().feed(false, {100, 100});
    step();
    EXPECT_TRUE(world.input().pointerOverUi()) << "hovering counts, not only pressing";
    move({500, 500});
    EXPECT_FALSE(world.input().pointerOverUi());
    move({120, 80});
    EXPECT_TRUE(world.input().pointerOverUi());
    // The pointer does not move after this. The flag has to change because the scene did, which
    // takes a frame.
    world.find("A")->setActive(false);
    step();
    EXPECT_FALSE(world.input().pointerOverUi());
}

// --- clicks ---------------------------------------------------------------------------------

TEST_F(UiTest, ClickFiresOnReleaseOverThePressedButtonOnly) {
    const Vec2 onA{100, 100}, onB{300, 100}, away{700, 700};
    struct Case {
        Vec2 down, up;
        std::vector<std::string> clicks;
    };
    // Pressing and releasing on A is the only pair that clicks. The others cover a release on
    // another button, a press on empty screen and a release on empty screen.
    const Case cases[] = {
        {onA, onA, {"A"}}, {onA, onB, {}}, {onB, onA, {}}, {away, onA, {}}, {onA, away, {}},
    };
    button(box("A", onA));
    button(box("B", onB));
    for (const Case& c : cases) {
        // All cases share one world. Each ends with the pointer up, so the next press is a new
        // one, and only the noted clicks have to be cleared.
        clicks.clear();
        press(c.down);
        EXPECT_TRUE(clicks.empty()) << "a press alone clicks nothing";
        release(c.up);
        // Two further frames give a delayed or repeated click the time to show up.
        step(2);
        EXPECT_EQ(clicks, c.clicks) << "down (" << c.down.x << ", " << c.down.y << ") up (" << c.up.x << ", "
                                    << c.up.y << ")";
    }
}

TEST_F(UiTest, DraggingOffAndBackStillClicks) {
    button(box("A", {100, 100}));
    press({100, 100});
    // Leaving the button does not cancel the press. What counts is where the release happens, and
    // it need not be the point of the press.
    move({600, 600});
    move({110, 90});
    release({110, 90});
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

TEST_F(UiTest, ClicksBubbleFromAChildGraphicToTheNearestButton) {
    SceneObject& panel = box("Panel", {200, 200});
    button(panel);
    // The icon covers x from 230 to 290 and the panel ends at 250, so the taps at 280 touch the
    // icon alone. A click on the panel can then only have come up from its child.
    SceneObject& icon = box("Icon", {260, 200}, &panel, {60, 60}); // sticks out of the panel on the right
    tap({280, 200});
    EXPECT_EQ(clicks, std::vector<std::string>{"Panel"});

    clicks.clear();
    button(icon);
    tap({280, 200});
    EXPECT_EQ(clicks, std::vector<std::string>{"Icon"})
        << "the nearest button takes the click, the parent's not";

    clicks.clear();
    // A disabled component counts as absent and the search goes on to the parent. A button that is
    // enabled but not interactable, tested further down, ends the search without a click.
    icon.getComponent<Button>()->setEnabled(false);
    tap({280, 200});
    EXPECT_EQ(clicks, std::vector<std::string>{"Panel"}) << "a disabled button component is passed over";

    clicks.clear();
    icon.getComponent<Button>()->setEnabled(true);
    icon.getComponent<Button>()->interactable = false;
    tap({280, 200});
    EXPECT_TRUE(clicks.empty()) << "a dimmed button swallows the tap";
    EXPECT_TRUE(world.input().pointerOverUi());
}

TEST_F(UiTest, NonInteractableGroupStopsClicksButStillCoversTheScreen) {
    SceneObject& panel = object("Panel", &canvas);
    auto* group = panel.addComponent<CanvasGroup>();
    // Set on the parent of the button. It stops the click but leaves the graphic a raycast target,
    // so the pointer still counts as over the UI.
    group->interactable = false;
    button(box("A", {100, 100}, &panel));
    tap({100, 100});
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(world.input().pointerOverUi());

    group->setEnabled(false);
    tap({100, 100});
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
}

TEST_F(UiTest, ButtonThatStopsTakingClicksDuringThePressDoesNotFire) {
    Button& a = button(box("A", {100, 100}));
    press({100, 100});
    // The press was accepted while the button still took clicks, so the state has to be checked
    // again on release.
    a.interactable = false;
    release({100, 100});
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiTest, ListenerMayDestroyItsOwnButton) {
    SceneObject& a = box("A", {100, 100});
    // Added after the listener that notes the click, and runs after it. The button, its event and
    // this listener itself go away while the event is still being invoked.
    button(a).onClick().addListener([this, &a] { world.destroy(a); });
    tap({100, 100});
    EXPECT_EQ(clicks, std::vector<std::string>{"A"});
    EXPECT_EQ(world.find("A"), nullptr);
    // Nothing is left at this point to be hit, so the count stays at 1.
    tap({100, 100});
    EXPECT_EQ(clicks.size(), 1u);
}

// --- the click event's listeners ------------------------------------------------------------

class Target : public Component {
public:
    void describe(Fields& f) override {
        // Registers the method under the name a scene call refers to; the call holds a target and
        // this text, not a function.
        f.method("Hit", [this] { calls->push_back("scene"); });
    }
    // Has to be set before the method is called, since the lambda uses it without a check. The
    // list belongs to the fixture.
    std::vector<std::string>* calls = nullptr;
};

class ClickEventTest : public UiTest {
protected:
    ClickEventTest() {
        target = object("Target").addComponent<Target>();
        target->calls = &calls;
        SceneCall call;
        call.target = target;
        call.method = "Hit";
        // Goes straight into the scene's list, as opposed to addListener, which fills the list of
        // listeners added by code.
        event.sceneListeners().push_back(call);
    }
    std::vector<std::string> calls;
    Target* target = nullptr;
    ClickEvent event;
};

TEST_F(ClickEventTest, SceneListenersRunFirstAndSurviveRemoveAllListeners) {
    // Added after the scene listener, but the order in the result comes from the two lists: the
    // scene's runs first, then the code's.
    event.addListener([this] { calls.push_back("code"); });
    event.invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "code"}));

    calls.clear();
    event.removeAllListeners();
    event.invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"scene"});
    EXPECT_EQ(event.codeListenerCount(), 0u);
}

TEST_F(ClickEventTest, ListenerChangingTheListenersAffectsTheNextInvokeOnly) {
    event.addListener([this] {
        calls.push_back("first");
        // Removes the running listener and the one after it, then adds three. The current invoke
        // has to keep to the listeners it started with, so "second" still runs and "added" does
        // not. Looping over the live list would break once it reallocates.
        event.removeAllListeners();
        for (int i = 0; i < 3; ++i)
            event.addListener([this] { calls.push_back("added"); }); // reallocates
    });
    event.addListener([this] { calls.push_back("second"); });
    event.invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "first", "second"}));

    calls.clear();
    event.invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"scene", "added", "added", "added"}));
}

TEST_F(ClickEventTest, SceneListenerOfADestroyedTargetIsSkipped) {
    event.addListener([this] { calls.push_back("code"); });
    // Destroys the whole object while the event still holds the call to its component. The invoke
    // has to notice that the target is gone and go on to the code listener.
    world.destroy(target->object());
    event.invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"code"});
}

// --- rectangles -----------------------------------------------------------------------------

TEST_F(UiTest, StretchCoversTheScreenAtAnySize) {
    SceneObject& full = object("Full", &canvas);
    full.transform().setPosition({40, 40, 0}); // position and pivot do not move a stretched rect
    full.addComponent<RectTransform>()->stretch = true;
    full.addComponent<Image>();
    button(full);

    // No frame runs between the resize and the checks, so a stretched rectangle has to follow the
    // screen size when asked, not at the next layout.
    world.setScreenSize(720, 1280);
    EXPECT_EQ(UiSystem::centerOf(full), Vec2(360, 640));
    EXPECT_EQ(hitName({719, 1279}), "Full");
    // Lies outside 720 x 1280. The larger screen below takes in such points without any change to
    // the object.
    EXPECT_EQ(hitName({1000, 1500}), "none");

    world.setScreenSize(1440, 2560);
    EXPECT_EQ(hitName({1400, 2500}), "Full");
    tap({1400, 2500});
    EXPECT_EQ(clicks, std::vector<std::string>{"Full"});
}

TEST_F(UiTest, RectFollowsPivotAndScale) {
    SceneObject& scaled = object("Scaled", &canvas);
    scaled.transform().setLocalScale({2, 3, 1});
    SceneObject& o = object("O", &scaled);
    o.transform().setPosition({100, 200, 0});
    auto* r = o.addComponent<RectTransform>();
    r->size = {50, 20};
    // With the pivot at the top left, the object's position is that corner. The parent's scale
    // makes 50 x 20 into 100 x 60, so x runs from 100 to 200 and y from 140 up to 200, with the
    // centre at (150, 170).
    r->pivot = {0, 1}; // top left
    const Rect rect = r->rect();
    EXPECT_EQ(rect.min, Vec2(100, 140));
    EXPECT_EQ(rect.max, Vec2(200, 200));
    EXPECT_EQ(UiSystem::centerOf(o), Vec2(150, 170));

    SceneObject& bare = object("Bare", &canvas);
    bare.transform().setPosition({30, 40, 0});
    EXPECT_EQ(UiSystem::centerOf(bare), Vec2(30, 40)) << "no RectTransform: the rect is empty, at the pivot";
}

// --- designer fields ------------------------------------------------------------------------

// Records each described field's name and where it writes.
class FieldRecorder : public Fields {
public:
    std::map<std::string, const void*> fields;
    // Keeps the address for comparison only and never reads through it. If a name is described
    // twice, the first entry stays.
    void note(std::string_view n, const void* where) { fields.emplace(n, where); }
    void field(std::string_view n, FieldRef v) override {
        // The field reference holds one of several pointer types. Each converts to a plain
        // address, so one map can take them all.
        std::visit([&](auto* where) { note(n, where); }, v);
    }
    void enumeration(std::string_view n, int& v, const std::vector<std::pair<std::string, int>>&) override {
        note(n, &v);
    }
    // A component slot is recorded by name only, with null for its address.
    void component(std::string_view n, const ComponentSlot&) override { note(n, nullptr); }
};

// --- layout against the screen's edges ----------------------------------------------------

// An overlay laid out for 1080 x 1920: a bar anchored at the top left, a panel at the bottom
// middle whose row shows two of its three buttons; on screens of every shape the bar keeps its
// margin from the safe area's corner, scaled with the canvas, and the row stays centred.
TEST(UiLayout, AnchoredRectanglesKeepToTheSafeAreaOnEveryScreen) {
    // The scale is the smaller of width / 1080 and height / 1920. For 1280 x 720 that is 0.375, so
    // the safe strip is 405 wide and centred, from 437.5 to 842.5. For 1080 x 2400 the width
    // decides and the scale stays 1.
    struct Case {
        Vec2 screen;
        Rect safe;
        float scale;
    };
    const Case cases[] = {
        {{1080, 1920}, {{0, 0}, {1080, 1920}}, 1},
        {{540, 960}, {{0, 0}, {540, 960}}, 0.5f},
        {{1080, 2400}, {{0, 0}, {1080, 2400}}, 1},           // a tall phone: all of it
        {{1280, 720}, {{437.5f, 0}, {842.5f, 720}}, 0.375f}, // landscape: the portrait strip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.x << "x" << c.screen.y);
        const Rect safe = safeAreaOf(int(c.screen.x), int(c.screen.y));
        EXPECT_EQ(safe.min, c.safe.min);
        EXPECT_EQ(safe.max, c.safe.max);
        World world;
        world.setScreenSize(int(c.screen.x), int(c.screen.y));
        SceneObject& root = world.createObject("Canvas");
        root.addComponent<Canvas>([](Canvas& k) { k.referenceSize = {1080, 1920}; });
        // The anchor is a share of the safe area, with (0, 1) as its top left corner. The offset
        // runs from there to the rectangle's centre, in the units of the reference size.
        auto anchored = [&](const char* name, Vec2 anchor, Vec2 offset, Vec2 size, SceneObject& parent) {
            SceneObject& o = world.createObject(name, &parent.transform());
            o.transform().setLocalPosition({offset, 0});
            o.addComponent<RectTransform>([&](RectTransform& r) {
                r.anchor = anchor;
                r.size = size;
            });
            return &o;
        };
        // A bar 400 wide centred at 230 has its left edge at 30, and one 110 high centred at -85
        // has its top at -30. That is the margin of 30 checked below, or 11.25 on the landscape
        // screen.
        SceneObject* bar = anchored("Bar", {0, 1}, {230, -85}, {400, 110}, root);
        SceneObject* panel = anchored("Panel", {0.5f, 0}, {0, 200}, {1000, 300}, root);
        panel->addComponent<LayoutRow>()->spacing = 20;
        std::vector<SceneObject*> buttons;
        for (const char* name : {"A", "B", "C"}) {
            SceneObject& b = world.createObject(name, &panel->transform());
            b.addComponent<RectTransform>()->size = {240, 190};
            buttons.push_back(&b);
        }
        // Hidden before the first frame, so the row has only two buttons to place: 240 + 20 + 240,
        // with the middle of the gap on the panel's centre.
        buttons[1]->setActive(false);
        // The row sets its children's places during the frame, so the rectangles are read only
        // after it.
        world.frame(1.0 / 60);
        const Rect r = rectOf(*bar);
        EXPECT_NEAR(r.min.x, c.safe.min.x + 30 * c.scale, 1e-3f);
        EXPECT_NEAR(r.max.y, c.safe.max.y - 30 * c.scale, 1e-3f);
        EXPECT_NEAR(r.max.x - r.min.x, 400 * c.scale, 1e-3f);
        const Rect a = rectOf(*buttons[0]), b = rectOf(*buttons[2]);
        const float middle = (c.safe.min.x + c.safe.max.x) / 2;
        // Half of the spacing of 20 lies on each side of the middle. If the hidden button kept its
        // place, A would end 140 units left of the middle instead of 10.
        EXPECT_NEAR(a.max.x, middle - 10 * c.scale, 1e-3f) << "a hidden button leaves no gap";
        EXPECT_NEAR(b.min.x, middle + 10 * c.scale, 1e-3f);
        // The buttons share the panel's centre line, 200 units above the bottom. The safe area
        // starts at y = 0 in each of these cases, so nothing is added.
        EXPECT_NEAR(a.center().y, 200 * c.scale, 1e-3f);

        // The window turns: the next frame lays the overlay out for the new shape.
        world.setScreenSize(int(c.screen.y), int(c.screen.x));
        world.frame(1.0 / 60);
        const Rect turned = safeAreaOf(int(c.screen.y), int(c.screen.x));
        const Rect t = rectOf(*bar);
        // Taken from the bar's measured height, which is 110 at scale 1, so the turned screens
        // need no expected scales of their own. The margins must then agree with it.
        const float k = (t.max.y - t.min.y) / 110; // the canvas's new scale
        EXPECT_NEAR(t.max.y, turned.max.y - 30 * k, 1e-3f);
        EXPECT_NEAR(t.min.x, turned.min.x + 30 * k, 1e-3f);
    }
}

template <class T> std::map<std::string, const void*> described(T& c) {
    FieldRecorder r;
    // Describing reports each field to the recorder in place of loading it, so the component's
    // values stay as they are.
    c.describe(r);
    return r.fields;
}

template <class T> std::set<std::string> describedNames() {
    // Built on its own, outside any world, so describing its fields must not depend on an owner.
    // Only the names leave this function, because the recorded addresses end with the component.
    T c;
    std::set<std::string> names;
    for (auto& [name, where] : described(c))
        names.insert(name);
    return names;
}

TEST(UiFields, NamesThatSceneFilesUse) {
    using Names = std::set<std::string>;
    // The sets are compared whole, so a missing, renamed or additional field fails. A new field
    // needs its name added here.
    EXPECT_EQ(describedNames<RectTransform>(), (Names{"size", "pivot", "stretch", "anchor"}));
    EXPECT_EQ(describedNames<Canvas>(), (Names{"worldSpace", "referenceSize"}));
    EXPECT_EQ(describedNames<LayoutRow>(), (Names{"spacing"}));
    EXPECT_EQ(describedNames<Image>(), (Names{"color", "raycastTarget", "sprite", "fillAmount"}));
    EXPECT_EQ(describedNames<Text>(), (Names{"color", "raycastTarget", "text"}));
    EXPECT_EQ(describedNames<CanvasGroup>(), (Names{"alpha", "interactable", "blocksRaycasts"}));
    EXPECT_EQ(describedNames<FloatingJoystick>(), (Names{"handleRange", "deadZone"}));
}

TEST(UiFields, ButtonFieldsWriteTheColourBlockAndTheSceneListeners) {
    Button b;
    // The addresses are taken from the same button that is described below; another instance would
    // have different ones.
    const ColorBlock& c = b.colors();
    // Compares where each name writes and not only that it exists, so two swapped colours would be
    // caught. The onClick entry has to lead to the scene's listener list, not to the event as a
    // whole.
    const std::map<std::string, const void*> expected{
        {"interactable", &b.interactable}, {"onClick", &b.onClick().sceneListeners()},
        {"normalColor", &c.normal},        {"highlightedColor", &c.highlighted},
        {"pressedColor", &c.pressed},      {"selectedColor", &c.selected},
        {"disabledColor", &c.disabled},    {"colorMultiplier", &c.colorMultiplier},
        {"fadeDuration", &c.fadeDuration},
    };
    EXPECT_EQ(described(b), expected);
}

} // namespace
} // namespace sf::test
