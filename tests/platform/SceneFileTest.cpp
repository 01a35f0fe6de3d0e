// Scene files: a small build loads and builds with hierarchy, poses, every field kind and
// references right; template clones resolve inside themselves; broken inputs give one clear
// line each and a check collects them all; bake writes back only what the editor handlers changed.
#include "platform/files/SceneFile.h"
#include "platform/core/Json.h"
#include "platform/files/SceneFileBake.h"
#include "platform/files/SceneFileFields.h"
#include "platform/files/SceneFileParser.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactEvent.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Requirements.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <unistd.h>

namespace sf::test {
namespace {

namespace fs = std::filesystem;

// --- test components ------------------------------------------------------------------------

class Receiver : public Component {
public:
    // The names given here are the vocabulary of the JSON in this file: "hits" is a key under
    // "fields", "Hit" and "HitWith" are values of "method". created and lastArgument are left out,
    // so no scene file can set them and a nonzero or non-null value in a test comes from a call
    // that really ran.
    void describe(Fields& f) override {
        f.field("hits", hits);
        f.method("Hit", [this] { ++hits; });
        f.method("HitWith", [this](SceneObject* o) { lastArgument = o; });
    }
    // Counts the calls instead of setting a flag, so a test can tell no creation (0) from exactly
    // one (1) and would also notice a second.
    void onCreate() override { ++created; }
    int hits = 0;
    int created = 0;
    // Kept for comparing addresses with the object a call was expected to pass; it is not owned
    // and nothing here dereferences it.
    SceneObject* lastArgument = nullptr;
};

// The values leave a gap on purpose of the tests: "Large" is second in the list of names but has
// the value 3, so a reader that took a name's position for its value would produce 1 and fail the
// comparison with Size::Large.
enum class Size { Small = 0, Large = 3 };

// Describes one field of every kind the scene files know: a field of each type of FieldRef
// (EveryFieldTypeIsReadWrittenAndCloned holds it to that), an enumeration and a component.
class Probe : public Component {
public:
    // One description serves several visitors: the reader fills the members from JSON, the writer
    // turns them into JSON, cloning copies them and the type collector below looks at the kinds.
    // The strings must match the keys in kLevel, kTemplates and kBroken, so renaming a field here
    // means changing those texts and the expected error lines too.
    void describe(Fields& f) override {
        f.field("count", count);
        f.field("speed", speed);
        f.field("flag", flag);
        f.field("label", label);
        f.field("size", size);
        f.field("offset", offset);
        f.field("tint", tint);
        f.field("names", names);
        f.field("weights", weights);
        f.field("points", points);
        f.field("target", target);
        f.field("targets", targets);
        f.field("spawn", spawn);
        f.field("material", material);
        f.field("materials", materials);
        f.field("sprite", sprite);
        f.field("physic", physic);
        f.field("onHit", onHit);
        f.field("onTouch", onTouch);
        // The pairs give the names a file may use. The "bad enumeration" case expects them listed
        // in this order, and its message says the plain number is accepted as well.
        f.field("kind", kind, {{"Small", Size::Small}, {"Large", Size::Large}});
        // In the file this is the path of an object, "Root", and it resolves to the Receiver found
        // on that object. An object without one is an error of its own, distinct from a path that
        // leads nowhere.
        f.field("receiver", receiver);
    }
    // The defaults differ from what the level and the overrides say (1 against 3 and 7 for count,
    // 1 against 2.5 for speed), so a field that was skipped while reading shows up as a failed
    // comparison.
    int count = 1;
    float speed = 1;
    bool flag = false;
    std::string label;
    Vec2 size{0};
    Vec3 offset{0};
    Color tint;
    std::vector<std::string> names;
    std::vector<float> weights;
    std::vector<Vec3> points;
    Ref<SceneObject> target;
    std::vector<Ref<SceneObject>> targets;
    // This pointer and the asset pointers below refer to things the build holds. The probe does
    // not own them, and the tests compare them by address with what the build's find functions
    // return; a null entry is a legal value, as in the level's "materials" list.
    const Template* spawn = nullptr;
    const Material* material = nullptr;
    std::vector<const Material*> materials;
    const Sprite* sprite = nullptr;
    const PhysicMaterial* physic = nullptr;
    std::vector<SceneCall> onHit;
    std::vector<ContactCall> onTouch;
    Size kind = Size::Small;
    Ref<Receiver> receiver;
};

// A level-editor handler as a door has one: shows the model at diamondIndex and hides the rest.
class Door : public Component {
public:
    // pick is the input of the handler, diamondIndex and the models' active flags are its results.
    // diamondIndex has to be described, because a bake can write back only what the description
    // shows it.
    void describe(Fields& f) override {
        f.field("diamondIndex", diamondIndex);
        f.field("pick", pick);
        f.field("models", models);
    }
    // With pick 1 and three models, M0 goes off, M1 on and M2 off. Running it again changes
    // nothing, which the second bake in the test below depends on. An index outside the list, such
    // as a negative one, matches no model and hides them all; an empty list leaves diamondIndex as
    // the one change.
    void onEditorEdit() override {
        diamondIndex = pick;
        // Entries without an object are skipped but still use up their index. The cast makes the
        // comparison signed, so a negative diamondIndex is not turned into a huge unsigned number.
        for (std::size_t i = 0; i < models.size(); ++i)
            if (SceneObject* m = models[i].get()) m->setActive(static_cast<int>(i) == diamondIndex);
    }
    int diamondIndex = 0;
    int pick = 0;
    std::vector<Ref<SceneObject>> models;
};

// Looks up at run time what some object of the scene holds, wherever it is.
class Seeker : public Component {
public:
    // Each line is a separate need and is reported separately when unmet. The expected errors in
    // NeedsOfSomethingInTheSceneAreCheckedForEveryAsker list the missing Door before the missing
    // "Exit", the order in which they are stated here.
    void requirements(Requirements& r) const override {
        r.inScene<Collider>(); // met by a BoxCollider, a type derived from it
        r.inScene<Door>();
        r.objectNamed("Exit");
    }
};

// The strings are what a component's "type" in the JSON is looked up by, and they also supply the
// suggestion for a near miss: "Prob" is answered with "Probe". A type used by a scene text below
// has to be added here first, or the load ends with an unknown component error.
Registry testRegistry() {
    Registry r;
    r.add<Seeker>("Seeker");
    r.add<Probe>("Probe");
    r.add<Receiver>("Receiver");
    r.add<Door>("Door");
    r.add<BoxCollider>("BoxCollider");
    return r;
}

// --- files ----------------------------------------------------------------------------------

const char* kBuild = R"({
  "scenes": ["scenes/launch.json", "scenes/level.json"],
  "templates": ["templates/t.json"],
  "assets": ["assets/a.json"],
  "layers": {"8": "Saw"}
})";

// The two materials use the two ways of writing a colour, a list of numbers and a hex string.
// "Coin" leaves its border out so the default of 0 can be seen, while "Panel" sets 32. Tests that
// swap this file for another must go on defining "Red" as long as the template "Piece" names it.
const char* kAssets = R"({
  "materials": [{"name": "Red", "color": [1, 0, 0]}, {"name": "Blue", "color": "#0000ff"}],
  "sprites": [{"name": "Coin", "image": "coin.png"}, {"name": "Panel", "image": "panel.png", "border": 32}],
  "physicMaterials": [{"name": "Bouncy", "friction": 0.2, "bounciness": 0.8}]
})";

// "Piece" refers to its own child by a path starting with its own name, and nests "Spark", which
// is defined after it, so neither an instance's new name nor the order of definitions may matter.
// Spark sets hits to 5, a value that can come from nowhere but the template.
const char* kTemplates = R"({
  "templates": [
    {
      "name": "Piece",
      "position": [0, 1, 0],
      "components": [{"type": "Probe", "fields": {"target": "Piece/Blade", "material": "Red"}}],
      "children": [
        {"name": "Blade", "components": [{"type": "Receiver"}]},
        {"template": "Spark"}
      ]
    },
    {"name": "Spark", "id": "spark", "components": [{"type": "Receiver", "fields": {"hits": 5}}]}
  ]
})";

// The smallest useful scene. It stands first in the build list, which makes the level scene index
// 1 in every load below.
const char* kLaunch = R"({"name": "Launch", "objects": [{"name": "Boot"}]})";

// Each way of writing a thing appears at least once: a layer by name and by number, an object by
// path, by "#id" and as null, a call with and without its component named. One reference reaches
// "MyPiece/Blade", inside a template instance that stands later in the file than the object
// referring to it.
const char* kLevel = R"({
  "name": "Level01",
  "objects": [
    {
      "name": "Root", "id": "root", "tag": "Player", "layer": "Saw",
      "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
      "components": [
        {"type": "Probe", "fields": {
          "count": 3, "speed": 2.5, "flag": true, "label": "hello", "size": [4, 5], "offset": [1, 2, 3],
          "tint": "#ff8000", "names": ["a", "b"], "weights": [0.5, 1], "points": [[1, 2, 3], [4, 5, 6]],
          "target": "Root/Target", "targets": ["#tgt", null, "MyPiece/Blade"], "spawn": "Piece",
          "material": "Blue", "materials": ["Red", null, "Blue"], "sprite": "Coin", "physic": "Bouncy",
          "kind": "Large", "receiver": "Root",
          "onHit": [
            {"target": "Root", "method": "Hit"},
            {"target": "Root", "component": "Receiver", "method": "HitWith", "argument": "Root/Target"}
          ],
          "onTouch": [{"component": "Receiver", "method": "Hit"},
                      {"target": "Root", "component": "Receiver", "method": "Hit"}]
        }},
        {"type": "Receiver", "enabled": false}
      ],
      "children": [
        {"name": "Hidden", "active": false, "components": [{"type": "Receiver"}],
         "children": [{"name": "Deep", "components": [{"type": "Receiver"}]}]},
        {"name": "Target", "id": "tgt", "layer": 3}
      ]
    },
    {"template": "Piece", "name": "MyPiece", "position": [5, 0, 0],
     "overrides": {"Probe": {"count": 7}}, "children": [{"name": "Extra"}]}
  ]
})";

class SceneFileTest : public ::testing::Test {
protected:
    // Lays out a complete, valid build before every test, so a test rewrites just the file it is
    // about. The static counter gives each fixture in the process its own folder, and leftovers of
    // one test cannot be read by the next.
    SceneFileTest() {
        static std::atomic<int> counter{0};
        dir = processTempDir("sawfield-scenefile") / std::to_string(counter++);
        fs::create_directories(dir);
        write("build.json", kBuild);
        write("assets/a.json", kAssets);
        write("templates/t.json", kTemplates);
        write("scenes/launch.json", kLaunch);
        write("scenes/level.json", kLevel);
    }
    // Runs after a failed ASSERT too, since that merely returns from the test body, so the folder
    // goes away either way.
    ~SceneFileTest() override { fs::remove_all(dir); }

    // Replaces a file that exists and makes the folders on the way to it. The stream is a
    // temporary, closed at the end of its statement, so the text is on disk before the caller's
    // next line loads it. Binary mode keeps the bytes as given, which the hash and bake tests
    // count on.
    void write(const std::string& relative, const std::string& text) {
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative, std::ios::binary) << text;
    }
    // Returns the exact bytes for comparison before and after a bake. A file that cannot be opened
    // gives an empty string and no error of its own.
    std::string read(const std::string& relative) const {
        std::ifstream in(dir / relative, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string path(const std::string& relative) const { return (dir / relative).string(); }
    Json json(const std::string& relative) const { return Json::parse(read(relative)); }

    // Returns null when the build was refused, with the reasons in errors. Tests that load more
    // than once with one list clear it in between, so that each load is judged by its own lines.
    std::shared_ptr<const FileBuild> load(std::vector<std::string>& errors) {
        return loadBuild(path("build.json"), registry, errors);
    }
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed load
    // is therefore reported here with its errors but still returns null, and callers must check
    // the result before using it.
    std::shared_ptr<const FileBuild> loadOk() {
        std::vector<std::string> errors;
        auto build = load(errors);
        EXPECT_TRUE(build) << ::testing::PrintToString(errors);
        return build;
    }
    // The build, with its level scene loaded into `world`.
    std::shared_ptr<const FileBuild> loadLevel(World& world) {
        // On a failed load the world is left without a build or scene, and the null result tells
        // the caller to stop.
        auto build = loadOk();
        if (!build) return build;
        // The order matters: the index 1 means the level only within the build the world was
        // given, and the scene asked for by loadScene has to be brought in by loadPending before
        // find() can see its objects.
        world.setBuild(build);
        world.loadScene(1);
        world.loadPending();
        return build;
    }

    fs::path dir;
    Registry registry = testRegistry();
};

::testing::AssertionResult near(const Vec3& a, const Vec3& b) {
    // Compares the length of the difference with an absolute tolerance of 0.0001, enough for the
    // rounding that poses pick up in float arithmetic. A NaN in either vector makes the comparison
    // false and so counts as a failure.
    if (glm::length(a - b) < 1e-4f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}

// --- loading and building -------------------------------------------------------------------

TEST_F(SceneFileTest, BuildListNamesScenesByIndexWithTheirNamesAndAssets) {
    auto build = loadOk();
    ASSERT_TRUE(build);
    EXPECT_EQ(build->sceneCount(), 2);
    EXPECT_EQ(build->sceneName(0), "Launch");
    EXPECT_EQ(build->sceneName(1), "Level01");
    // The build list maps the number "8" to "Saw"; "Default" is known at 0 without being listed.
    EXPECT_EQ(build->layers().index("Saw"), 8);
    EXPECT_EQ(build->layers().index("Default"), 0);
    EXPECT_EQ(Layers::index("Saw"), 8); // published once the build loaded
    ASSERT_TRUE(build->findMaterial("Blue"));
    // The hex string "#0000ff" has no alpha, which then becomes 1.
    EXPECT_EQ(build->findMaterial("Blue")->color, (Color{0, 0, 1, 1}));
    ASSERT_TRUE(build->findPhysicMaterial("Bouncy"));
    EXPECT_FLOAT_EQ(build->findPhysicMaterial("Bouncy")->bounciness, 0.8f);
    EXPECT_EQ(build->findSprite("Coin")->image, "coin.png");
    EXPECT_EQ(build->findSprite("Coin")->border, 0);
    EXPECT_EQ(build->findSprite("Panel")->border, 32);
    EXPECT_TRUE(build->findTemplate("Spark"));
    EXPECT_FALSE(build->findTemplate("Nope"));
}

TEST_F(SceneFileTest, SceneBuildsHierarchyPosesFieldsAndReferences) {
    World world;
    auto build = loadLevel(world);
    ASSERT_TRUE(build);

    SceneObject* root = world.find("Root");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), 8);
    EXPECT_TRUE(near(root->transform().localPosition(), {1, 2, 3}));
    EXPECT_TRUE(near(root->transform().localEulerAngles(), {0, 90, 0}));
    EXPECT_TRUE(near(root->transform().localScale(), {2, 2, 2}));
    SceneObject* target = world.find("Root/Target");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->layer(), 3);
    // Target gives no position of its own, so it sits at its parent's origin: turning (0, 0, 0) by
    // 90 degrees and doubling it changes nothing, and only the parent's (1, 2, 3) remains.
    EXPECT_TRUE(near(target->transform().position(), {1, 2, 3})); // under the parent's pose
    EXPECT_EQ(target->transform().parent(), &root->transform());

    auto* p = root->getComponent<Probe>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hello");
    EXPECT_EQ(p->size, Vec2(4, 5));
    EXPECT_EQ(p->offset, Vec3(1, 2, 3));
    // In "#ff8000" the green byte 0x80 is 128, hence 128/255 and not a round 0.5.
    EXPECT_EQ(p->tint, (Color{1, 128 / 255.0f, 0, 1}));
    EXPECT_EQ(p->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p->weights, (std::vector<float>{0.5f, 1}));
    EXPECT_EQ(p->points, (std::vector<Vec3>{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(p->target.get(), target);
    SceneObject* myPiece = world.find("MyPiece");
    ASSERT_TRUE(myPiece);
    // The null in the middle must keep its slot. If it were dropped, the list would have two
    // entries and the index of "MyPiece/Blade" would shift from 2 to 1.
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), target);
    EXPECT_EQ(p->targets[1].get(), nullptr);
    // Root comes before MyPiece in the file, so this holds only if references are resolved after
    // the whole scene has been built.
    EXPECT_EQ(p->targets[2].get(), &myPiece->transform().find("Blade")->object());
    EXPECT_EQ(p->spawn, build->findTemplate("Piece"));
    EXPECT_EQ(p->material, build->findMaterial("Blue"));
    EXPECT_EQ(p->materials, (std::vector<const Material*>{build->findMaterial("Red"), nullptr,
                                                          build->findMaterial("Blue")}));
    EXPECT_EQ(p->sprite, build->findSprite("Coin"));
    EXPECT_EQ(p->physic, build->findPhysicMaterial("Bouncy"));
    EXPECT_EQ(p->kind, Size::Large);
    auto* receiver = root->getComponent<Receiver>();
    EXPECT_EQ(p->receiver.get(), receiver);
    // The reference above found the Receiver although the level disables it; enabled is a state of
    // the component and has no say in whether it can be referred to.
    EXPECT_FALSE(receiver->enabled());

    ASSERT_EQ(p->onHit.size(), 2u);
    // This call names no component, so the one on Root that has a method "Hit" was looked up, and
    // the disabled Receiver still takes the call. The second call names its component and passes
    // "Root/Target", already resolved to the object.
    EXPECT_TRUE(p->onHit[0].invoke());
    EXPECT_EQ(receiver->hits, 1);
    EXPECT_TRUE(p->onHit[1].invoke());
    EXPECT_EQ(receiver->lastArgument, target);

    // A template instance: renamed, placed, overridden, with its own references and an appended child.
    EXPECT_TRUE(near(myPiece->transform().localPosition(), {5, 0, 0}));
    // The override names count alone, so count is 7 while the material keeps the template's "Red".
    auto* piece = myPiece->getComponent<Probe>();
    EXPECT_EQ(piece->count, 7);
    EXPECT_EQ(piece->material, build->findMaterial("Red"));
    // The template says "Piece/Blade", yet the instance is called MyPiece: the first part of the
    // path stands for the instance's root whatever its name.
    EXPECT_EQ(piece->target.get(), world.find("MyPiece/Blade"));
    EXPECT_TRUE(world.find("MyPiece/Extra"));
    // The nested instance gives no name and takes the template's.
    ASSERT_TRUE(world.find("MyPiece/Spark"));
    EXPECT_EQ(world.find("MyPiece/Spark")->getComponent<Receiver>()->hits, 5);
}

TEST_F(SceneFileTest, BuildingMakesNoLifecycleCallAndInactiveSubtreesWaitForActivation) {
    auto build = loadOk();
    ASSERT_TRUE(build);
    World world;
    // Builds straight into the world, without the load used elsewhere, so that the state before
    // any creation call can be looked at. The awaken() below is then the single trigger for the
    // objects that are active.
    build->buildScene(1, world);
    SceneObject* root = nullptr;
    for (SceneObject* r : world.roots())
        if (r->name() == "Root") root = r;
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getComponent<Receiver>()->created, 0);
    world.awaken(*root);
    EXPECT_EQ(root->getComponent<Receiver>()->created, 1); // a disabled component is still created
    SceneObject& hidden = root->transform().find("Hidden")->object();
    SceneObject& deep = hidden.transform().find("Deep")->object();
    EXPECT_FALSE(hidden.activeInHierarchy());
    // Deep's own flag is true and it is inactive only through Hidden. That is why activating
    // Hidden alone is enough to create Deep's component below, with no call on Deep itself.
    EXPECT_FALSE(deep.activeInHierarchy());
    EXPECT_TRUE(deep.activeSelf());
    EXPECT_EQ(hidden.getComponent<Receiver>()->created, 0);
    EXPECT_EQ(deep.getComponent<Receiver>()->created, 0);
    hidden.setActive(true);
    EXPECT_EQ(deep.getComponent<Receiver>()->created, 1);
}

TEST_F(SceneFileTest, TemplateClonesAreNamedAndResolveInsideThemselves) {
    auto build = loadOk();
    ASSERT_TRUE(build);
    World world;
    world.setBuild(build);
    const Template* tpl = build->findTemplate("Piece");
    ASSERT_TRUE(tpl);
    // The first clone is given no pose and takes the template's (0, 1, 0); the second is given
    // one, which replaces it.
    SceneObject& a = world.instantiate(*tpl);
    SceneObject& b = world.instantiate(*tpl, Vec3(9, 0, 0), identityQuat());
    EXPECT_EQ(a.name(), "Piece(Clone)");
    EXPECT_EQ(b.name(), "Piece(Clone)");
    EXPECT_TRUE(near(a.transform().position(), {0, 1, 0})); // the template's own pose
    EXPECT_TRUE(near(b.transform().position(), {9, 0, 0}));
    // Both clones come from the same template, so a reference copied as it stands would make them
    // share one Blade. Comparing each clone with its own child rules that out.
    EXPECT_EQ(a.getComponent<Probe>()->target.get(), &a.transform().find("Blade")->object());
    EXPECT_EQ(b.getComponent<Probe>()->target.get(), &b.transform().find("Blade")->object());
    // Cloning runs creation inside the call, for the nested template too.
    EXPECT_EQ(a.transform().find("Spark")->object().getComponent<Receiver>()->created, 1);
}

// A field's instances, kept as runs of places, build as the file lists them: every instance in
// its order among its siblings, each where it says, the others between them as they are.
TEST_F(SceneFileTest, RunsOfPlacedInstancesBuildAsTheFileListsThem) {
    // The JSON text and the expected list grow together in add(), one entry each per call, so
    // child i of the built field can be compared with expected[i]. There are 9 + 1 + 3 + 1 + 8 =
    // 22 children, with the named instance and the plain object separating the groups.
    std::string children;
    std::vector<std::pair<std::string, Vec3>> expected; // name and position, in order
    auto add = [&](const std::string& json, const std::string& name, Vec3 at) {
        children += (children.empty() ? "" : ", ") + json;
        expected.emplace_back(name, at);
    };
    // std::to_string writes six decimals, such as "3.000000", which is exact for the small whole
    // numbers used here.
    auto at = [](Vec3 p) {
        return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    };
    // These nine occupy indexes 0 to 8. The scale check at the end tells them from the others by i
    // < 9, so changing this count means changing that bound.
    for (int i = 0; i < 9; ++i) // a run with positions and scales
        add(R"({"template": "Piece", "position": )" + at(Vec3(i, 0, 0)) + R"(, "scale": [2, 2, 2]})", "Piece",
            Vec3(i, 0, 0));
    add(R"({"template": "Piece", "name": "Named", "position": [0, 5, 0]})", "Named", Vec3(0, 5, 0));
    for (int i = 0; i < 3; ++i) // too few for a run
        add(R"({"template": "Piece", "position": )" + at(Vec3(0, 0, i)) + "}", "Piece", Vec3(0, 0, i));
    add(R"({"name": "Plain", "position": [7, 7, 7]})", "Plain", Vec3(7, 7, 7));
    for (int i = 0; i < 8; ++i) // a run with positions only
        add(R"({"template": "Piece", "position": )" + at(Vec3(0, i, 1)) + "}", "Piece", Vec3(0, i, 1));
    write("scenes/level.json",
          R"({"name": "Level01", "objects": [{"name": "Field", "children": [)" + children + "]}]}");
    World world;
    ASSERT_TRUE(loadLevel(world));
    SceneObject* field = world.find("Field");
    ASSERT_TRUE(field);
    const std::vector<Transform*>& built = field->transform().children();
    // Must stop the test when the counts differ, because the loop below indexes expected by the
    // position in built.
    ASSERT_EQ(built.size(), expected.size());
    for (std::size_t i = 0; i < built.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(built[i]->object().name(), expected[i].first);
        EXPECT_TRUE(near(built[i]->localPosition(), expected[i].second));
        // An instance without a scale has to come out at 1. A run that carried its neighbours'
        // scale along would give 2 to the later ones.
        EXPECT_TRUE(near(built[i]->localScale(), i < 9 ? Vec3(2) : Vec3(1)));
        if (expected[i].first != "Plain") { // a whole instance: its template's tree and references
            ASSERT_TRUE(built[i]->find("Blade"));
            EXPECT_EQ(built[i]->object().getComponent<Probe>()->target.get(),
                      &built[i]->find("Blade")->object());
        }
    }
}

TEST_F(SceneFileTest, ACloneUnderAnInactiveParentWaitsWholeForActivation) {
    auto build = loadOk();
    ASSERT_TRUE(build);
    World world;
    SceneObject& shelf = world.createObject("Shelf");
    shelf.setActive(false);
    // The parent is passed to instantiate, so the clone is under the inactive shelf from the start
    // and gets no creation call that would then be too early. Activating the shelf reaches down to
    // Blade, two levels below, and creates it once.
    SceneObject& clone = world.instantiate(*build->findTemplate("Piece"), &shelf.transform());
    SceneObject& blade = clone.transform().find("Blade")->object();
    EXPECT_FALSE(blade.activeInHierarchy());
    EXPECT_EQ(blade.getComponent<Receiver>()->created, 0);
    shelf.setActive(true);
    EXPECT_EQ(blade.getComponent<Receiver>()->created, 1);
}

TEST_F(SceneFileTest, LoadingWhileAWorldRunsLeavesItCurrent) {
    World world;
    auto build = loadOk(); // dry-runs in scratch worlds of its own
    // Creating `world` made it the current one, and each scratch world of the dry run does the
    // same while it lives. The load has to put the earlier one back, or code that asks for the
    // current world would get a dead one.
    EXPECT_EQ(World::current(), &world);
}

// --- errors ---------------------------------------------------------------------------------

struct BrokenCase {
    // Names the case in the trace of a failure; the test does not compare it.
    const char* what;
    const char* file; // replaced with `text`
    const char* text;
    const char* line; // the one expected error; {dir} is the build's folder
};

// Each text may hold just one fault, since the test wants one error and compares the whole line.
// The nesting cases show limits on the combined result: scales of 5000 inside 5000 are each within
// 10000 but make a collider of 25000000 m, and two positions of 90000 add up to 180000, past
// 100000.
const BrokenCase kBroken[] = {
    {"bad JSON", "scenes/level.json", "{\n  \"name\": \"L\"\n  \"objects\": []\n}",
     "{dir}/scenes/level.json: line 3, column 11: syntax error while parsing object - unexpected string "
     "literal; "
     "expected '}'"},
    {"repeated key", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "tag": "x", "tag": "y"}]})",
     "{dir}/scenes/level.json: objects[0]: the key \"tag\" appears twice"},
    {"unknown component", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "components": [{"type": "Prob"}]}]})",
     "{dir}/scenes/level.json: objects[0].components[0].type: unknown component type \"Prob\" (did you mean "
     "\"Probe\"?)"},
    {"unknown field", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "components": [{"type": "Receiver", "fields": {"hit": 1}}]}]})",
     "{dir}/scenes/level.json: objects[0].components[0].fields.hit: Receiver has no field \"hit\" (fields: "
     "hits)"},
    {"wrong type", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Probe", "fields": {"speed": "fast"}}]}]})",
     "{dir}/scenes/level.json: objects[1].components[0].fields.speed: expected a number, got \"fast\""},
    {"integer expected", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"count": 1.5}}]}]})",
     "{dir}/scenes/level.json: objects[0].components[0].fields.count: expected an integer, got 1.5"},
    {"colour out of range", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"tint": [2, 0, 0]}}]}]})",
     "{dir}/scenes/level.json: objects[0].components[0].fields.tint: colour components go from 0 to 1, got "
     "[2,0,0]"},
    {"dangling reference", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "Canvas", "components": [{"type": "Probe", "fields": {"target": "Canvas/Nope"}}]}]})",
     "{dir}/scenes/level.json: objects[0].components[0].fields.target: \"Canvas/Nope\": no such object "
     "(\"Canvas\" has "
     "no child \"Nope\")"},
    {"unknown id", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"targets": ["#ghost"]}}]}]})",
     "{dir}/scenes/level.json: objects[0].components[0].fields.targets[0]: \"#ghost\": no object with that "
     "id"},
    {"component missing on the target", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"receiver": "A"}}]}]})",
     "{dir}/scenes/level.json: objects[0].components[0].fields.receiver: \"A\": no Receiver on that object"},
    {"unknown method", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "components": [{"type": "Receiver"}, {"type": "Probe", "fields": {"onHit": [{"target": "A", "method": "Miss"}]}}]}]})",
     "{dir}/scenes/level.json: objects[0].components[1].fields.onHit[0].target: no component on \"A\" has a "
     "method "
     "\"Miss\""},
    {"bad enumeration", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"kind": "Huge"}}]}]})",
     "{dir}/scenes/level.json: objects[0].components[0].fields.kind: expected one of \"Small\", \"Large\" "
     "(or its "
     "number), got \"Huge\""},
    {"unknown asset", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"sprite": "Coins"}}]}]})",
     "{dir}/scenes/level.json: objects[0].components[0].fields.sprite: no sprite \"Coins\""},
    {"unknown material in a list", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "components": [{"type": "Probe", "fields": {"materials": ["Red", "Rd"]}}]}]})",
     "{dir}/scenes/level.json: objects[0].components[0].fields.materials[1]: no material \"Rd\""},
    {"unknown template", "scenes/level.json", R"({"name": "L", "objects": [{"template": "Peice"}]})",
     "{dir}/scenes/level.json: objects[0].template: no template \"Peice\" (did you mean \"Piece\"?)"},
    {"duplicate id", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "id": "x"}, {"name": "B", "children": [{"name": "C", "id": "x"}]}]})",
     "{dir}/scenes/level.json: objects[1].children[0].id: the id \"x\" is given twice"},
    {"misspelt key", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "postion": [0, 0, 0]}]})",
     "{dir}/scenes/level.json: objects[0].postion: unknown key (an object has name, id, tag, layer, active, "
     "position, "
     "rotation, scale, components, children)"},
    {"unknown layer", "scenes/level.json", R"({"name": "L", "objects": [{"name": "A", "layer": "Lava"}]})",
     "{dir}/scenes/level.json: objects[0].layer: no layer \"Lava\" (layers: \"Default\", \"TransparentFX\", "
     "\"Ignore Raycast\", \"Water\", \"UI\", \"Saw\")"},
    {"override of a component the template lacks", "scenes/level.json",
     R"({"name": "L", "objects": [{"template": "Spark", "overrides": {"Probe": {"count": 2}}}]})",
     "{dir}/scenes/level.json: objects[0].overrides.Probe: the template \"Spark\" has no Probe on its root"},
    {"template cycle", "templates/t.json",
     R"({"templates": [{"name": "Piece", "children": [{"template": "Spark"}]}, {"name": "Spark", "children": [{"template": "Piece"}]}]})",
     "{dir}/templates/t.json: templates[0]: template cycle: Piece -> Spark -> Piece"},
    {"template of itself", "templates/t.json",
     R"({"templates": [{"name": "Piece"}, {"template": "Spark", "name": "Spark"}]})",
     "{dir}/templates/t.json: templates[1]: template cycle: Spark -> Spark"},
    {"dangling reference in a template", "templates/t.json",
     R"({"templates": [{"name": "Piece", "components": [{"type": "Probe", "fields": {"target": "Piece/Gone"}}]}, {"name": "Spark"}]})",
     "{dir}/templates/t.json: templates[0].components[0].fields.target: \"Piece/Gone\": no such object "
     "(\"Piece\" has "
     "no child \"Gone\")"},
    {"duplicate asset", "assets/a.json",
     R"({"materials": [{"name": "Red"}, {"name": "Blue"}, {"name": "Red"}], "sprites": [{"name": "Coin"}], "physicMaterials": [{"name": "Bouncy"}]})",
     "{dir}/assets/a.json: materials[2].name: a material \"Red\" is defined twice"},
    {"missing scene file", "build.json",
     R"({"scenes": ["scenes/launch.json", "scenes/missing.json"], "templates": ["templates/t.json"], "assets": ["assets/a.json"]})",
     "{dir}/build.json: scenes[1]: no such file \"{dir}/scenes/missing.json\""},
    {"scene without a name", "scenes/level.json", R"({"objects": []})",
     "{dir}/scenes/level.json: a scene needs a \"name\""},
    // What probing found: each of these crashed, read outside the build or passed unnoticed.
    {"number beyond double range", "scenes/level.json",
     "{\"name\": \"L\", \"objects\": [{\"name\": \"A\",\n  \"position\": [0, 1e400, 0]}]}",
     "{dir}/scenes/level.json: line 2, column 19: objects[0].position[1]: the number 1e400 is out of range "
     "(expected a "
     "number within about 1.8e308)"},
    {"position beyond the world", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "position": [0, 1e38, 0]}]})",
     "{dir}/scenes/level.json: objects[0].position: expected each axis within ±100000 m (the world's "
     "bounds), got "
     "[0,1e+38,0]"},
    {"scale beyond the world", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "scale": [1e20, 1, 1]}]})",
     "{dir}/scenes/level.json: objects[0].scale: expected each axis within ±10000 (the world's bounds), got "
     "[1e+20,1,1]"},
    {"collider grown beyond the world by nesting", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "scale": [5000, 1, 1], "children": [{"name": "B", "scale": [5000, 1, 1],
         "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]}]}]})",
     "{dir}/scenes/level.json: A/B: BoxCollider: a size of [25000000,1,1] m after scaling; expected sizes, "
     "radii and heights within 10000 m"},
    {"collider placed beyond the world by nesting", "scenes/level.json",
     R"({"name": "L", "objects": [{"name": "A", "position": [0, 90000, 0], "children": [{"name": "B", "position": [0, 90000, 0],
         "components": [{"type": "BoxCollider"}]}]}]})",
     "{dir}/scenes/level.json: A/B: its collider stands at [0,180000,0] in the world; expected each axis "
     "within "
     "±100000 m"},
    {"layer number with a space", "build.json",
     R"({"scenes": ["scenes/launch.json"], "layers": {" 8": "Saw"}})",
     "{dir}/build.json: layers. 8: expected a layer number from 1 to 31 (0 is \"Default\")"},
    {"build entry leaving the folder", "build.json", R"({"scenes": ["scenes/launch.json", "../x.json"]})",
     "{dir}/build.json: scenes[1]: the path \"../x.json\" leaves the build's folder tree \"{dir}\" (see "
     "\"Paths\" in "
     "docs/scene-format.md)"},
    {"absolute build entry", "build.json", R"({"scenes": ["/etc/passwd"]})",
     "{dir}/build.json: scenes[0]: expected a path relative to the file's folder, got the absolute path "
     "\"/etc/passwd\""},
    {"build entry with a NUL byte", "build.json", R"({"scenes": ["scenes/launch.json\u0000junk"]})",
     "{dir}/build.json: scenes[0]: a file path may not hold a NUL byte, got "
     "\"scenes/launch.json\\u0000junk\""},
    {"sprite image leaving the folder", "assets/a.json",
     R"({"materials": [{"name": "Red"}, {"name": "Blue"}], "sprites": [{"name": "Coin", "image": "../../../x.png"}]})",
     "{dir}/assets/a.json: sprites[0].image: the path \"../../../x.png\" leaves the build's folder tree "
     "\"{dir}\" (see "
     "\"Paths\" in docs/scene-format.md)"},
    {"sprite border below 0", "assets/a.json",
     R"({"materials": [{"name": "Red"}, {"name": "Blue"}], "sprites": [{"name": "Coin", "border": -2}]})",
     "{dir}/assets/a.json: sprites[0].border: expected pixels, 0 or more, got -2"},
};

// Replaces every occurrence, since some expected lines name the folder twice; 5 is the length of
// "{dir}". Each search starts again from the beginning, so the folder's own path must not contain
// "{dir}", or the loop would not end.
std::string withDir(std::string text, const std::string& dir) {
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, dir);
    return text;
}

TEST_F(SceneFileTest, EachBrokenInputGivesOneClearLine) {
    for (const BrokenCase& c : kBroken) {
        SCOPED_TRACE(c.what);
        // The previous case has replaced one of these files, so they are put back each time. No
        // case touches the launch scene, which stays as the fixture wrote it.
        write("build.json", kBuild);
        write("assets/a.json", kAssets);
        write("templates/t.json", kTemplates);
        // A level that uses nothing, unless the level itself is the case.
        write("scenes/level.json", R"({"name": "Level01", "objects": [{"name": "A"}]})");
        // Has to come after the defaults to win over them. A replaced asset file is still read
        // together with the default templates, which is why those texts keep a "Red": without it
        // Piece would add a second error.
        write(c.file, c.text);
        std::vector<std::string> errors;
        auto build = load(errors);
        EXPECT_FALSE(build);
        // Ends the whole test, not just this case, because errors[0] below needs an entry to
        // exist.
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_EQ(errors[0], withDir(c.line, dir.string()));
    }
}

// A template or asset file the build cannot have leaves every name it defines unknown: its own
// line is the one said, not one more for each use of those names in the files that follow.
TEST_F(SceneFileTest, ATemplateOrAssetFileThatCannotBeHadIsTheOneErrorSaid) {
    // Uses Piece twice, Spark once and Red once. With the template file unavailable, the three
    // template uses would otherwise bring three more lines; with the assets unavailable, Red would
    // be missed here and in Piece.
    const std::string level = R"({"name": "L", "objects": [{"template": "Piece"}, {"template": "Piece"},
        {"template": "Spark"}, {"name": "A", "components": [{"type": "Probe", "fields": {"material": "Red"}}]}]})";
    // build replaces build.json, while line is only the beginning of the expected message.
    struct Case {
        const char *what, *build, *line;
    };
    for (
        const Case& c : {
            Case{"template path leaving the folder",
                 R"({"scenes": ["scenes/launch.json", "scenes/level.json"], "templates": ["../t.json"],
                      "assets": ["assets/a.json"]})",
                 "{dir}/build.json: templates[0]: the path \"../t.json\" leaves the build's folder tree"},
            Case{
                "missing template file",
                R"({"scenes": ["scenes/launch.json", "scenes/level.json"], "templates": ["templates/gone.json"],
                      "assets": ["assets/a.json"]})",
                "{dir}/build.json: templates[0]: no such file \"{dir}/templates/gone.json\""},
            Case{"asset path leaving the folder",
                 R"({"scenes": ["scenes/launch.json", "scenes/level.json"], "templates": ["templates/t.json"],
                      "assets": ["/etc/a.json"]})",
                 "{dir}/build.json: assets[0]: expected a path relative to the file's folder"},
        }) {
        SCOPED_TRACE(c.what);
        write("build.json", c.build);
        write("scenes/level.json", level);
        std::vector<std::string> errors;
        EXPECT_FALSE(load(errors));
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        // rfind with position 0 can match only at the start, so this tests for a prefix and leaves
        // the rest of the message open.
        EXPECT_EQ(errors[0].rfind(withDir(c.line, dir.string()), 0), 0u) << errors[0];
        // A check goes on collecting where it can, so it could find more than the load did. It has
        // to hold back the follow-up errors in the same way and give the identical list.
        EXPECT_EQ(checkBuild(path("build.json"), registry).errors, errors);
    }
}

TEST_F(SceneFileTest, ABuildMayReachUpOnlyInsideAMarkedContentTree) {
    // From the folder "levels" both entries climb out with "..", so each is refused and there are
    // two errors. The files themselves exist, which makes the path the one reason for refusing
    // them.
    write("levels/build.json", R"({"scenes": ["../scenes/launch.json"], "assets": ["../assets/a.json"]})");
    std::vector<std::string> errors;
    EXPECT_FALSE(loadBuild(path("levels/build.json"), registry, errors));
    ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("leaves the build's folder tree \"" + path("levels") + "\""), std::string::npos)
        << errors[0];

    // The marker is recognised by its presence, its text being empty. It makes the folder above
    // "levels" the top of the tree, and the very same build file now loads.
    write(kContentRootMarker, "");
    errors.clear();
    EXPECT_TRUE(loadBuild(path("levels/build.json"), registry, errors)) << ::testing::PrintToString(errors);
    // Still nothing above the marked folder.
    write("levels/build.json", R"({"scenes": ["../scenes/../../x.json"]})");
    // The new path goes from levels into scenes and then up twice, ending one folder above the
    // marked one. The detour through a permitted folder must not hide that, and the message now
    // names the marked folder as the tree.
    errors.clear();
    EXPECT_FALSE(loadBuild(path("levels/build.json"), registry, errors));
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find("leaves the build's folder tree \"" + dir.string() + "\""), std::string::npos)
        << errors[0];
}

TEST_F(SceneFileTest, ObjectsNestingTooDeepThroughTemplatesAreRefused) {
    // Each template holds an instance of the next: no file is deep, the expanded tree is.
    std::string templates = R"({"templates": [)";
    // Template T(i) expands to chain - i levels. With six more than the limit, T5 is the
    // deepest-numbered one over it, with the limit plus 1, while T6 just fits. The scene uses T0
    // and so reaches the full chain. This is where the index 5 and both depths in the expected
    // lines come from.
    const int chain = kMaxObjectDepth + 6;
    for (int i = 0; i < chain; ++i) {
        templates += (i ? ", " : "") + std::string(R"({"name": "T)") + std::to_string(i) + "\"";
        // The last template gets no child, which ends the chain; otherwise it would name a
        // template that does not exist.
        if (i + 1 < chain) templates += R"(, "children": [{"template": "T)" + std::to_string(i + 1) + "\"}]";
        templates += "}";
    }
    write("templates/t.json", templates + "]}");
    write("scenes/level.json", R"({"name": "L", "objects": [{"template": "T0"}]})");
    write("build.json", R"({"scenes": ["scenes/level.json"], "templates": ["templates/t.json"]})");
    std::vector<std::string> errors;
    EXPECT_FALSE(load(errors));
    const std::string tooDeep =
        " levels deep with the template instances expanded (at most " + std::to_string(kMaxObjectDepth) + ")";
    // Once where the chain first goes too deep, once where the scene uses it.
    EXPECT_EQ(errors, (std::vector<std::string>{path("templates/t.json") + ": templates[5]: objects nest " +
                                                    std::to_string(kMaxObjectDepth + 1) + tooDeep,
                                                path("scenes/level.json") + ": objects[0]: objects nest " +
                                                    std::to_string(chain) + tooDeep}));
}

TEST(JsonTest, NestingIsLimitedAndHugeObjectsReadInLinearTime) {
    std::vector<std::string> errors;
    // Gives depth opening brackets followed by as many closing ones, so the text is valid JSON and
    // the depth is its one possible fault. The limit itself must pass and one level more must
    // fail.
    const auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth), "ok.json", errors)) << ::testing::PrintToString(errors);
    EXPECT_FALSE(parseJson(nested(kMaxJsonDepth + 1), "deep.json", errors));
    ASSERT_EQ(errors.size(), 1u);
    // The message spells out 128, so this text has to follow if kMaxJsonDepth changes. The place
    // is shortened in the middle, or it would repeat "[0]" for every level.
    EXPECT_EQ(errors[0],
              "deep.json: [0][0][0][0][0][0]...[0][0][0][0]: lists and objects nest deeper than 128 levels "
              "(at most 128 are allowed)");
    // 200,000 keys with one repeated: once a quadratic search of minutes, now one pass.
    std::string text = "{";
    for (int i = 0; i < 200000; ++i)
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    // The repeated key comes last, after 200,000 different ones, so the reader must still know all
    // earlier keys at that point to notice it.
    text += "\"k123\": 0}";
    errors.clear();
    EXPECT_FALSE(parseJson(text, "keys.json", errors));
    EXPECT_EQ(errors, (std::vector<std::string>{"keys.json: the key \"k123\" appears twice"}));
    errors.clear();
    // The last ", " is the one in front of the repeated key. Cutting there and closing the brace
    // again gives the same object without the repetition, which must read without error.
    const auto many = parseJson(text.substr(0, text.rfind(", ")) + "}", "keys.json", errors);
    ASSERT_TRUE(many) << ::testing::PrintToString(errors);
    EXPECT_EQ(many->size(), 200000u);
    EXPECT_EQ(many->begin().key(), "k0"); // the file's order kept
    EXPECT_EQ((*many)["k199999"], 199999);
}

// A passed check is remembered by the hash of the files' text: any edit, wherever it falls
// (in the lanes of a long text, in its tail, words swapped between lanes), must change it.
TEST(JsonTest, TheTextHashTellsEveryOneByteEditAndSwapApart) {
    // The letters run through the alphabet so that neighbouring stretches differ: bytes 0 to 7 are
    // "abcdefgh", bytes 8 to 15 "ijklmnop". In a text of equal characters the swap below would
    // change nothing and could not be detected.
    std::string text(200, ' ');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    const std::uint64_t original = hashText(7, text);
    // Each insert must report a new value. That compares every hash with all the earlier ones, not
    // just with that of the unchanged text.
    std::set<std::uint64_t> seen{original};
    // The places sit on both sides of the boundaries at 8, 32 and 64 bytes, plus the first byte,
    // one near the end and the very last. Flipping the lowest bit is the smallest edit a byte can
    // have.
    for (std::size_t at : {0, 7, 8, 31, 32, 63, 64, 190, 199}) {
        std::string edited = text;
        edited[at] ^= 1;
        EXPECT_TRUE(seen.insert(hashText(7, edited)).second) << "a byte at " << at;
    }
    std::string swapped = text;
    std::swap_ranges(swapped.begin(), swapped.begin() + 8, swapped.begin() + 8); // lane 0 with lane 1
    EXPECT_TRUE(seen.insert(hashText(7, swapped)).second);
    EXPECT_TRUE(seen.insert(hashText(7, text + ' ')).second);     // longer
    EXPECT_TRUE(seen.insert(hashText(7, text.substr(1))).second); // shorter
    EXPECT_TRUE(seen.insert(hashText(8, text)).second);           // another start
    // The same start and text must give the same hash again; otherwise a remembered check would
    // not be found later.
    EXPECT_EQ(hashText(7, text), original);
}

// A read document is emptied from its leaves up; one made in code may nest deeper than any
// file may, and must not overflow the stack on its way.
TEST(JsonTest, ReleaseEmptiesADocumentOfAnyDepth) {
    std::vector<std::string> errors;
    std::optional<Json> doc =
        parseJson(R"({"a": [1, {"b": [[], {"c": "text"}]}], "d": {}, "e": "x"})", "x.json", errors);
    ASSERT_TRUE(doc);
    releaseJson(*doc);
    EXPECT_TRUE(doc->is_null());
    Json deep = Json::array();
    // Points at the innermost array. Each round puts one object into it and steps down to that
    // object's empty list, so 200,000 rounds make 400,000 levels. The pointer stays valid because
    // no array is added to again after the step into it.
    Json* at = &deep;
    for (int i = 0; i < 200000; ++i) {
        at->push_back(Json::object({{"k", Json::array()}}));
        at = &(*at)[0]["k"];
    }
    releaseJson(deep);
    EXPECT_TRUE(deep.is_null());
}

// A file is read straight into a buffer of its size: a text of many pages, ending inside one,
// reads as the same text parsed; what is empty, a folder or missing is an error naming it.
TEST(JsonTest, AFileReadsAsItsTextAndWhatIsNoFileIsAnError) {
    const std::filesystem::path dir = processTempDir("sawfield-json");
    // Makes a text of more than 100 KB, and the newline after the closing bracket checks that
    // trailing space is accepted.
    std::string text = "[";
    for (int i = 0; i < 20000; ++i)
        text += (i ? ", " : "") + std::to_string(i * 7);
    text += "]\n";
    std::ofstream(dir / "long.json") << text;
    std::ofstream(dir / "empty.json");
    // A folder with a file's name: it can be opened but gives no text, so it must end in the same
    // syntax error as the empty file, while the missing one is told apart by "cannot open".
    std::filesystem::create_directories(dir / "folder.json");
    std::vector<std::string> errors;
    const std::optional<Json> read = readJsonFile((dir / "long.json").string(), errors);
    ASSERT_TRUE(read) << ::testing::PrintToString(errors);
    EXPECT_EQ(*read, *parseJson(text, "long.json", errors));
    struct Case {
        const char* file;
        const char* error; // how the one line goes on after the path
    };
    for (const Case& c : {Case{"empty.json", ": line 1, column 1: syntax error"},
                          Case{"folder.json", ": line 1, column 1: syntax error"},
                          Case{"missing.json", ": cannot open the file (No such file or directory)"}}) {
        errors.clear();
        const std::string path = (dir / c.file).string();
        EXPECT_FALSE(readJsonFile(path, errors)) << c.file;
        ASSERT_EQ(errors.size(), 1u) << c.file;
        EXPECT_EQ(errors[0].rfind(path + c.error, 0), 0u) << errors[0];
    }
}

// Each component asking for something somewhere in the scene hears whether it is there, found
// below other objects, on a type derived from the one asked for, once per asker.
TEST_F(SceneFileTest, NeedsOfSomethingInTheSceneAreCheckedForEveryAsker) {
    // A has a Seeker and so has its child B. The BoxCollider below Wall meets the Collider need of
    // both, so no line mentions it. The missing Door and the missing "Exit" are reported for each
    // asker, two times two lines, with the asker's full path.
    write("scenes/level.json", R"({"name": "L", "objects": [
        {"name": "A", "components": [{"type": "Seeker"}], "children": [{"name": "B", "components": [{"type": "Seeker"}]}]},
        {"name": "Wall", "children": [{"name": "Inner", "components": [{"type": "BoxCollider"}]}]}]})");
    std::vector<std::string> errors;
    EXPECT_FALSE(load(errors));
    const std::string at = path("scenes/level.json") + ": ";
    EXPECT_EQ(errors, (std::vector<std::string>{
                          at + "A: Seeker needs a Door somewhere in the scene",
                          at + "A: Seeker needs an object named \"Exit\" somewhere in the scene",
                          at + "A/B: Seeker needs a Door somewhere in the scene",
                          at + "A/B: Seeker needs an object named \"Exit\" somewhere in the scene"}));
    // The Door and the name "Exit" are on the same object here, two levels below Wall. One object
    // may meet several needs, and depth does not matter.
    write("scenes/level.json", R"({"name": "L", "objects": [
        {"name": "A", "components": [{"type": "Seeker"}]},
        {"name": "Wall", "children": [{"name": "Inner", "components": [{"type": "BoxCollider"}],
                                       "children": [{"name": "Exit", "components": [{"type": "Door"}]}]}]}]})");
    loadOk();
}

// The reader takes a sound file in one pass of its own and leaves anything doubtful to
// nlohmann's parser: either way the tree must be the one nlohmann builds, value types and key
// order included, and a file nlohmann refuses must be refused.
TEST(JsonTest, ReadsEveryFileAsTheReferenceParserDoes) {
    // The number lines stand on both sides of the integer limits: 18446744073709551615 is the
    // largest unsigned 64-bit value and must stay an integer, while one more has to become a
    // floating-point number. 1e-400 is too small for a double but is accepted, unlike 1e400 in the
    // broken list.
    const char* const sound[] = {
        R"({"b": 1, "a": [true, false, null], "e": {}, "l": [], "n": {"x": [[], [{}]]}})",
        " \t\r\n [1, -1, 0, -0, 1.0, -0.0, 1.5e3, 2E-2, 1e+2, 0.1, 123456789012345678] \n",
        // The edges of the integer types, and integers too large for them.
        "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
        "[9223372036854775807, 99999999999999999999999, 1.7976931348623157e308, 4.9e-324, 1e-400]",
        R"(["", "plain", "q\"b\\s\/", "\b\f\n\r\t", "\u0041\u00e9\u20ac\ud83d\ude00", "\u0000"])",
        "[\"caf\xC3\xA9\", \"\xE2\x82\xAC\", \"\xF0\x9F\x98\x80\", \"\xED\x9F\xBF\", \"\xF4\x8F\xBF\xBF\"]",
        "\xEF\xBB\xBF{\"bom\": 1}", // a byte order mark, which nlohmann skips
        "\"top\"",
        "42",
        "true",
        "null",
    };
    for (const char* text : sound) {
        SCOPED_TRACE(text);
        std::vector<std::string> errors;
        const std::optional<Json> ours = parseJson(text, "t.json", errors);
        ASSERT_TRUE(ours) << ::testing::PrintToString(errors);
        const Json reference = Json::parse(text);
        EXPECT_EQ(ours->dump(), reference.dump());
        // Needed beside the comparison of the dumps, because a signed and an unsigned integer of
        // the same value print alike and only type() tells them apart. It is a std::function so
        // that the lambda can call itself for nested values.
        const std::function<void(const Json&, const Json&)> sameTypes = [&](const Json& a, const Json& b) {
            EXPECT_EQ(a.type(), b.type()) << a.dump();
            // Goes deeper only when both sides have the same type and size. The two iterators move
            // together and only the first is tested against its end, so a shorter second side
            // would be read past its last element.
            if (a.is_structured() && a.type() == b.type() && a.size() == b.size())
                for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
                    if (a.is_object()) EXPECT_EQ(i.key(), j.key());
                    sameTypes(*i, *j);
                }
        };
        sameTypes(*ours, reference);
    }
    // Decimals of every length the reader converts itself or hands on, to the last bit.
    std::string decimals = "[";
    // A fixed start makes the same 3000 numbers on every run, so a failure can be repeated.
    std::uint64_t seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The length is 2 to 19 digits and the point falls between 1 and length - 1, which leaves
        // at least one digit on each side, as JSON demands.
        const std::size_t length = 2 + (seed >> 33) % 18, point = 1 + (seed >> 40) % (length - 1);
        const std::string digits = (std::to_string(seed >> 1) + "0123456789").substr(0, length);
        // The lowest bit of the seed chooses the sign, the next one the form. With the digits
        // 12345 and point 2 this gives either "0.12345" or "12.345".
        decimals += std::string(i ? ", " : "") + (seed & 1 ? "-" : "") +
                    (seed & 2 ? "0." + digits : digits.substr(0, point) + "." + digits.substr(point));
    }
    decimals += "]";
    std::vector<std::string> errors;
    const std::optional<Json> ours = parseJson(decimals, "d.json", errors);
    ASSERT_TRUE(ours) << ::testing::PrintToString(errors);
    const Json reference = Json::parse(decimals);
    ASSERT_EQ(ours->size(), reference.size());
    // Comparing the bits finds a difference in the last place of the fraction, and it also tells
    // -0.0 from 0.0, which == would treat as equal.
    for (std::size_t i = 0; i < ours->size(); ++i)
        ASSERT_EQ(std::bit_cast<std::uint64_t>((*ours)[i].get<double>()),
                  std::bit_cast<std::uint64_t>(reference[i].get<double>()))
            << reference[i].dump();
    // Most entries are one step away from something accepted above: a trailing comma, a missing
    // digit, half of a surrogate pair. The byte escapes are ill-formed UTF-8, such as overlong
    // forms, encoded surrogates, values past the last code point and a sequence cut short. The
    // repeated key is refused here although it is a matter of content and not of grammar.
    const char* const broken[] = {
        "",
        "[1,]",
        "{\"a\": 1,}",
        "[01]",
        "[1.]",
        "[.5]",
        "[1e]",
        "[-]",
        "[+1]",
        "[tru]",
        "nul",
        "[1] [2]",
        "{\"a\" 1}",
        "{a: 1}",
        "[\"open]",
        "[\"tab\there\"]",
        "[\"\\x\"]",
        "[\"\\u12G4\"]",
        "[\"\\ud800\"]",
        "[\"\\udc00\"]",
        "[\"\\ud800\\u0041\"]",
        "[\"\xC0\x80\"]",
        "[\"\xE0\x80\x80\"]",
        "[\"\xED\xA0\x80\"]",
        "[\"\xF4\x90\x80\x80\"]",
        "[\"\xF5\x80\x80\x80\"]",
        "[\"\x80\"]",
        "[\"\xC3\"]",
        "[1e400]",
        "{\"k\": 1, \"k\": 2}",
        "// note\n{}",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        std::vector<std::string> errors;
        EXPECT_FALSE(parseJson(text, "t.json", errors));
        ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
        EXPECT_EQ(errors[0].rfind("t.json: ", 0), 0u) << errors[0];
    }
}

TEST_F(SceneFileTest, ACheckCollectsEveryErrorOfEveryFile) {
    // Red has a faulty colour and Piece uses Red, yet no line says the material is unknown. A
    // definition with an error in it still counts as defined, which keeps one mistake from causing
    // others.
    write("assets/a.json", R"({"materials": [{"name": "Red", "color": "red"}, {"name": "Blue"}],
                              "sprites": [{"name": "Coin"}], "physicMaterials": [{"name": "Bouncy", "bounciness": 2}]})");
    write("scenes/launch.json",
          R"({"name": "Launch", "objects": [{"name": "Boot", "components": [{"type": "Nope"}]}]})");
    write("scenes/level.json", R"({"name": "L", "objects": [
        {"name": "A", "components": [{"type": "Probe", "fields": {"speed": "fast", "target": "A/Missing", "count": 2}}]},
        {"template": "Piece", "overrides": {"Probe": {"label": 5}}}
    ]})");
    CheckReport report = checkBuild(path("build.json"), registry);
    EXPECT_FALSE(report.ok());
    // The counts include what has errors: both scenes of the list and both templates.
    EXPECT_EQ(report.sceneCount, 2);
    EXPECT_EQ(report.templateCount, 2);
    const std::string d = dir.string();
    // The order is part of the test: files as they are read, then within the level the values
    // first and the references last. "A/Missing" belongs to objects[0] but comes after the line on
    // objects[1], since references wait until the whole scene is there.
    const std::vector<std::string> expected = {
        d + "/assets/a.json: materials[0].color: expected [r, g, b], [r, g, b, a] or \"#rrggbb\", got "
            "\"red\"",
        d + "/assets/a.json: physicMaterials[0].bounciness: a bounciness goes from 0 to 1",
        d + "/scenes/launch.json: objects[0].components[0].type: unknown component type \"Nope\"",
        d + "/scenes/level.json: objects[0].components[0].fields.speed: expected a number, got \"fast\"",
        d + "/scenes/level.json: objects[1].overrides.Probe.label: expected a string, got 5",
        d + "/scenes/level.json: objects[0].components[0].fields.target: \"A/Missing\": no such object "
            "(\"A\" has no "
            "child \"Missing\")",
    };
    EXPECT_EQ(report.errors, expected);
}

TEST_F(SceneFileTest, ALoadSkipsTheDryRunOnlyOfFilesThatPassedItBefore) {
    // The game's check of a built scene: counts its runs, refuses a scene with a "Bad" root.
    int checks = 0;
    // It runs once for each scene in a dry run, so the count tells whether the dry run happened: 2
    // for the launch scene and the level, 0 when it was skipped.
    const BuiltSceneCheck check = [&](const std::string& file, World& built, const SceneIndex&,
                                      std::vector<std::string>& errors, std::vector<std::string>&) {
        ++checks;
        if (built.find("Bad")) errors.push_back(file + ": Bad: no bad roots");
    };
    const std::string level = path("scenes/level.json");
    const std::string good = read("scenes/level.json");
    const std::string bad = R"({"name": "L", "objects": [{"name": "Bad"}]})";
    const std::string remembered = path("checked");
    // A plain file with this name makes it impossible to create a folder below it, which the last
    // two steps need.
    write("not-a-folder", "");
    struct Step {
        const char* what;
        std::string levelText;
        std::string folder;
        bool viaCheck; // `check` instead of a load
        int dryRunChecks;
        bool ok;
    };
    // The steps share one folder and depend on their order. The load after the two failures must
    // still know the files of the first step, and a failure must not be remembered, or its second
    // load would run no checks. One added space leaves the scene's content the same but not its
    // bytes, so it is checked anew.
    const Step steps[] = {
        {"the first load checks", good, remembered, false, 2, true},
        {"the same files again do not", good, remembered, false, 0, true},
        {"a changed byte checks again", good + " ", remembered, false, 2, true},
        {"a build that fails its check", bad, remembered, false, 2, false},
        {"is checked again and fails again", bad, remembered, false, 2, false},
        {"the files of the first load, still known", good, remembered, false, 0, true},
        {"`check` always checks", good, remembered, true, 2, true},
        {"a failing build fails at `check` too", bad, remembered, true, 2, false},
        {"without a folder, every load checks", good, "", false, 2, true},
        {"a folder that cannot be made only costs the check", good, path("not-a-folder/sub"), false, 2, true},
        {"and so again", good, path("not-a-folder/sub"), false, 2, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The file is written again even when its text is unchanged. The steps that expect 0
        // checks thereby show that it is recognised by its content and not by having been left
        // alone.
        write("scenes/level.json", step.levelText);
        checks = 0;
        std::vector<std::string> errors;
        // A check returns a report and no build, so its success is judged by the empty error list
        // below; a load is judged by its result as well.
        if (step.viaCheck)
            errors = checkBuild(path("build.json"), registry, check, step.folder).errors;
        else
            EXPECT_EQ(loadBuild(path("build.json"), registry, errors, check, step.folder) != nullptr,
                      step.ok);
        EXPECT_EQ(checks, step.dryRunChecks);
        // The failing build gives a single line because the launch scene has no root named "Bad".
        EXPECT_EQ(errors, step.ok ? std::vector<std::string>{}
                                  : std::vector<std::string>{level + ": Bad: no bad roots"});
    }
}

TEST_F(SceneFileTest, TheRememberedChecksKeepTheNewestFewHundred) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the program's own file cannot be told under node, so no build is remembered";
#endif
    // The folder is filled in advance with 300 stamps a day old, each a second newer than the one
    // before, so "old-0" is the oldest and "old-299" the newest of them. The explicit times
    // matter, since files made this quickly could otherwise carry the same one.
    const fs::path folder = dir / "checked";
    fs::create_directories(folder);
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24);
    for (int i = 0; i < 300; ++i) { // builds of programs long gone
        const fs::path stamp = folder / ("old-" + std::to_string(i));
        std::ofstream(stamp).put('\n');
        fs::last_write_time(stamp, old + std::chrono::seconds(i));
    }
    int checks = 0;
    const BuiltSceneCheck check = [&](const std::string&, World&, const SceneIndex&,
                                      std::vector<std::string>&, std::vector<std::string>&) { ++checks; };
    // The first load runs the check for both scenes and leaves a stamp; the second must find that
    // stamp and run none.
    for (int load = 0; load < 2; ++load) {
        std::vector<std::string> errors;
        EXPECT_TRUE(loadBuild(path("build.json"), registry, errors, check, folder.string()));
    }
    EXPECT_EQ(checks, 2); // checked once, remembered the second time: the newest survived
    int left = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++left;
    // One new stamp makes 301. Keeping the newest 256 drops the 45 oldest, so "old-0" is among
    // those gone and "old-299" is far from the edge.
    EXPECT_EQ(left, 256);
    EXPECT_FALSE(fs::exists(folder / "old-0"));
    EXPECT_TRUE(fs::exists(folder / "old-299"));
}

TEST_F(SceneFileTest, MissingOrMalformedBuildFileIsAnError) {
    std::vector<std::string> errors;
    EXPECT_FALSE(loadBuild(path("nope.json"), registry, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(path("nope.json") + ": cannot open the file", 0), 0u) << errors[0];
    // A folder opens as a file would, and reads as nothing at all.
    errors.clear();
    EXPECT_FALSE(loadBuild(path("scenes"), registry, errors));
    EXPECT_EQ(errors,
              (std::vector<std::string>{path("scenes") +
                                        ": line 1, column 1: syntax error while parsing value - unexpected "
                                        "end of input; expected '[', '{', or a literal"}));

    // Two independent faults in one file, both reported: the unknown key does not stop the look at
    // the empty scene list.
    write("build.json", R"({"scenes": [], "extra": 1})");
    errors.clear();
    EXPECT_FALSE(load(errors));
    EXPECT_EQ(errors, (std::vector<std::string>{
                          path("build.json") +
                              ": extra: unknown key (a build list has scenes, templates, assets, layers)",
                          path("build.json") + ": scenes: the build needs at least one scene"}));
}

// --- writing back -----------------------------------------------------------------------------

// Every field type the scene files know, as the probe describes them: read from the level, written
// back, read again and cloned, each gives the same fields. A new type of FieldRef (Fields.h) gets
// a field in the probe and a value in the level, and this test then follows it through all three.
TEST_F(SceneFileTest, EveryFieldTypeIsReadWrittenAndCloned) {
    // Collects which alternatives of the FieldRef variant the probe hands over, by their index.
    // Whatever it describes in other ways falls through to the base class and is ignored.
    class Types : public IgnoreFields {
    public:
        std::set<std::size_t> seen;
        void field(std::string_view, FieldRef value) override { seen.insert(value.index()); }
    };
    Types types;
    // A probe with default values is enough, since only the kinds of its fields matter here.
    Probe().describe(types);
    EXPECT_EQ(types.seen.size(), std::variant_size_v<FieldRef>) << "the probe misses a field type";

    World world;
    auto build = loadLevel(world);
    ASSERT_TRUE(build);
    SceneObject* root = world.find("Root");
    SceneObject* piece = world.find("MyPiece");
    ASSERT_TRUE(root && piece);
    // Written against the level's two roots, with `at` standing as "Root".
    auto written = [&](Probe& probe, SceneObject& at) {
        // The writer turns object pointers into paths by looking them up in this scope, so the
        // names chosen here decide the text. MyPiece has to be included because the probe's third
        // target lies inside it; without it that reference would have no name and end up in
        // w.problems.
        Scope scope;
        scope.addRoot("Root", at);
        scope.addRoot("MyPiece", *piece);
        FieldWriter w(scope, registry);
        probe.describe(w);
        EXPECT_TRUE(w.problems.empty()) << ::testing::PrintToString(w.problems);
        return w.values;
    };
    Probe& loaded = *root->getComponent<Probe>();
    const Json file = written(loaded, *root);
    // An empty list would survive writing, reading and cloning without showing that its elements
    // do, so these must have come from the level with something in them.
    for (const char* name : {"names", "targets", "materials", "onHit", "onTouch"})
        EXPECT_FALSE(file[name].empty()) << name << " was not read from the level";

    std::vector<std::string> errors;
    std::vector<PendingRef> pending;
    const std::string place = "fields", fileName = "mem", type = "Probe";
    Probe again;
    // Reading goes in steps: describe() pulls the values out of the JSON, finish() closes the pass
    // once all fields have been named, and the references collected in pending are then filled by
    // resolving them against a scope. An empty result means a reference was found, any other text
    // says why not.
    FieldReader r(file, place, "", fileName, type, build->content(), errors, pending);
    again.describe(r);
    r.finish();
    Scope scope;
    scope.addRoot("Root", *root);
    scope.addRoot("MyPiece", *piece);
    for (auto& ref : pending)
        EXPECT_EQ(ref.resolve(scope), "") << ref.place;
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    // The new probe is attached to no object, and it still writes the same, because its references
    // point to the same objects under the same names.
    EXPECT_EQ(written(again, *root), file);

    // The copy's references into its own subtree point into the copy: it writes the same
    // standing as "Root".
    SceneObject& copy = world.clone(*root, {}, identityQuat());
    EXPECT_EQ(written(*copy.getComponent<Probe>(), copy), file);
    // Says directly what the comparison above shows through the writer: the reference that pointed
    // at Root's Target now points at the copy's own child.
    EXPECT_EQ(copy.getComponent<Probe>()->target.get(), &copy.transform().find("Target")->object());
}

TEST_F(SceneFileTest, ScalarFieldsRoundTripThroughTheWriter) {
    auto build = loadOk();
    ASSERT_TRUE(build);
    World world;
    SceneObject& o = world.createBuildObject("A");
    auto& p = static_cast<Probe&>(o.addComponent(std::make_unique<Probe>(), 0, "Probe"));
    // The smallest int, written as a subtraction because 2147483648 does not fit an int as a
    // literal.
    p.count = -2147483647 - 1;
    // 0.1 has no exact binary form, so the text needs enough digits to give back the same float.
    // The values below add the other hard cases: very small, close to the largest float, and
    // fractions such as 1/3. 16777217 is one past the whole numbers a float holds exactly and is
    // already rounded here to 16777216.
    p.speed = 0.1f;
    p.flag = true;
    p.label = "quote \" and \xc3\xa9";
    p.size = {1e-7f, -0.0f};
    p.offset = {3.4e38f, 123456.7f, 1.0f / 3.0f};
    p.tint = {0.1f, 0.2f, 0.3f, 0.7f};
    p.weights = {2.5e-3f, 16777217.0f, -7};
    p.points = {{0.3f, 0.6f, 0.9f}};
    p.kind = Size::Large;
    Scope scope;
    scope.addRoot("A", o);
    FieldWriter w(scope, registry);
    p.describe(w);
    EXPECT_TRUE(w.problems.empty());

    std::vector<std::string> errors;
    // Goes through real text and not just the value tree, so the formatting of numbers and the
    // escaping of the quote in the label are tested as well.
    std::optional<Json> text = parseJson(formatJson(w.values), "mem", errors);
    ASSERT_TRUE(text) << ::testing::PrintToString(errors);
    SceneObject& o2 = world.createBuildObject("B");
    auto& q = static_cast<Probe&>(o2.addComponent(std::make_unique<Probe>(), 0, "Probe"));
    std::vector<PendingRef> pending;
    const std::string place = "fields", file = "mem", type = "Probe";
    FieldReader r(*text, place, "", file, type, build->content(), errors, pending);
    q.describe(r);
    r.finish();
    for (auto& ref : pending)
        EXPECT_EQ(ref.resolve(scope), "");
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    EXPECT_EQ(q.count, p.count);
    // Compares the bytes, so being merely close or equal in value is not enough for this field.
    EXPECT_EQ(std::memcmp(&q.speed, &p.speed, sizeof(float)), 0);
    EXPECT_EQ(q.flag, p.flag);
    EXPECT_EQ(q.label, p.label);
    EXPECT_EQ(q.size, p.size);
    EXPECT_EQ(q.offset, p.offset);
    EXPECT_EQ(q.tint, p.tint);
    EXPECT_EQ(q.weights, p.weights);
    EXPECT_EQ(q.points, p.points);
    EXPECT_EQ(q.kind, p.kind);
}

// Roots are found by name, not by a walk: a scene of many roots, each naming the last, resolves
// every reference (bench/FilesBench.cpp times it). A name shared by two roots goes to the first
// that still exists, and the writer names each root back by the name it was added under.
TEST(ScopeTest, PathsAmongManyRootsFindTheFirstLiveRootOfTheName) {
    World world;
    Scope scope;
    // A walk over all roots for each search of the last one would take 20,000 times 20,000, or 400
    // million, name comparisons in the loop below.
    constexpr int kRoots = 20000;
    std::vector<SceneObject*> roots;
    for (int i = 0; i < kRoots; ++i) {
        roots.push_back(&world.createBuildObject("R" + std::to_string(i)));
        scope.addRoot(roots.back()->name(), *roots.back());
    }
    // The child is not added to the scope. It is reached through its root, by the path after the
    // slash.
    SceneObject& child = world.createBuildObject("Child", &roots.back()->transform());
    SceneObject& twinA = world.createBuildObject("Twin");
    SceneObject& twinB = world.createBuildObject("Twin");
    scope.addRoot("Twin", twinA);
    scope.addRoot("Twin", twinB);
    std::string why;
    const std::string last = "R" + std::to_string(kRoots - 1);
    for (int i = 0; i < kRoots; ++i)
        ASSERT_EQ(scope.find(last, why), roots.back()) << why;
    EXPECT_EQ(scope.find(last + "/Child", why), &child);
    EXPECT_EQ(scope.find("R0", why), roots.front());
    EXPECT_EQ(scope.refTo(child, why), last + "/Child");
    EXPECT_EQ(scope.find("Twin", why), &twinA);
    // The writer refuses a name that would lead a reader to another object: "Twin" finds twinA, so
    // twinB gets an empty result, with the reason in why. Once twinA is destroyed the name is free
    // for twinB, and both directions agree again.
    EXPECT_EQ(scope.refTo(twinB, why), "") << "\"Twin\" finds the other twin first";
    world.destroy(twinA);
    EXPECT_EQ(scope.find("Twin", why), &twinB);
    EXPECT_EQ(scope.refTo(twinB, why), "Twin");
    EXPECT_EQ(scope.find("R" + std::to_string(kRoots), why), nullptr);
    EXPECT_NE(why.find("no root object"), std::string::npos) << why;
}

// Everything the handler sets starts out different: diamondIndex is absent and so 0, M0 and M2 are
// active by default, M1 is not. The probe's fields and the second object are there to show that
// they stay as they are.
const char* kDoorScene = R"({
  "name": "Doors",
  "objects": [
    {
      "name": "Door",
      "components": [{"type": "Door", "fields": {"pick": 1, "models": ["Door/M0", "Door/M1", "Door/M2"]}},
                     {"type": "Probe", "fields": {"tint": "#ff0000", "label": "keep me"}}],
      "children": [{"name": "M0"}, {"name": "M1", "active": false}, {"name": "M2"}]
    },
    {"name": "Unrelated", "tag": "Finish", "position": [1, 2, 3]}
  ]
})";

TEST_F(SceneFileTest, BakeWritesBackWhatTheEditorHandlersChangedAndNothingElse) {
    // The scene is not in the build list. The bake is given both paths and takes templates, assets
    // and layers from the build.
    write("scenes/doors.json", kDoorScene);
    BakeResult r = bakeScene(path("scenes/doors.json"), path("build.json"), registry);
    ASSERT_TRUE(r.ok()) << ::testing::PrintToString(r.errors);
    EXPECT_TRUE(r.written);
    EXPECT_TRUE(r.notes.empty()) << ::testing::PrintToString(r.notes);

    // Starts from the source and applies exactly what pick 1 causes: diamondIndex from 0 to 1, M0
    // and M2 off, M1 on. These are the four changes counted below. M1's "active" is written as
    // true and not removed, although true is the default.
    Json expected = Json::parse(kDoorScene);
    expected["objects"][0]["components"][0]["fields"]["diamondIndex"] = 1;
    expected["objects"][0]["children"][0]["active"] = false;
    expected["objects"][0]["children"][1]["active"] = true;
    expected["objects"][0]["children"][2]["active"] = false;
    EXPECT_EQ(json("scenes/doors.json"), expected);
    EXPECT_EQ(r.changes.size(), 4u) << ::testing::PrintToString(r.changes);
    EXPECT_EQ(read("scenes/doors.json").find("\t"), std::string::npos);
    // Comparing parsed JSON says nothing about layout, so this looks at the text itself: two
    // spaces for each level and one key per line.
    EXPECT_NE(read("scenes/doors.json").find("\n  \"objects\": [\n    {\n      \"name\": \"Door\""),
              std::string::npos)
        << read("scenes/doors.json");

    // A second bake finds nothing to do and leaves the file untouched.
    const std::string once = read("scenes/doors.json");
    BakeResult again = bakeScene(path("scenes/doors.json"), path("build.json"), registry);
    ASSERT_TRUE(again.ok()) << ::testing::PrintToString(again.errors);
    EXPECT_FALSE(again.written);
    EXPECT_EQ(read("scenes/doors.json"), once);
}

TEST_F(SceneFileTest, BakeWritesATemplateInstanceRootsChangeAsAnOverride) {
    // Piece has no models, so its one change is diamondIndex. Spark has a single model at index 0
    // while pick is 1, so its handler also hides M, a child inside the instance.
    write("templates/t.json", R"({"templates": [
        {"name": "Piece", "components": [{"type": "Door", "fields": {"pick": 2}}], "children": [{"name": "Inner"}]},
        {"name": "Spark", "components": [{"type": "Door", "fields": {"pick": 1, "models": ["Spark/M"]}}],
         "children": [{"name": "M"}]}
    ]})");
    write("scenes/doors.json",
          R"({"name": "Doors", "objects": [{"template": "Piece"}, {"template": "Spark", "name": "S"}]})");
    BakeResult r = bakeScene(path("scenes/doors.json"), path("build.json"), registry);
    ASSERT_TRUE(r.ok()) << ::testing::PrintToString(r.errors);
    // The override holds the changed field alone; pick stays in the template, since repeating it
    // would cut the instance off from later edits there.
    const Json expected = Json::parse(R"({"name": "Doors", "objects": [
        {"template": "Piece", "overrides": {"Door": {"diamondIndex": 2}}},
        {"template": "Spark", "name": "S", "overrides": {"Door": {"diamondIndex": 1}}}]})");
    EXPECT_EQ(json("scenes/doors.json"), expected);
    // Spark's model went inactive inside the instance: a scene file cannot say so.
    ASSERT_EQ(r.notes.size(), 1u) << ::testing::PrintToString(r.notes);
    EXPECT_NE(r.notes[0].find("\"S/M\": changed by an editor handler inside a template instance"),
              std::string::npos);
}

TEST_F(SceneFileTest, BakeWritesEachInstanceOfARunAtItsOwnPlace) {
    write("templates/t.json", R"({"templates": [
        {"name": "Piece", "components": [{"type": "Door", "fields": {"pick": 2}}]},
        {"name": "Spark", "components": [{"type": "Door", "fields": {"pick": 1}}]}
    ]})");
    Json scene = Json::parse(R"({"name": "Doors", "objects": [{"name": "Field", "children": []}]})");
    // Stays a reference into scene, so the loop after the bake turns the same document into the
    // expected one.
    Json& children = scene["objects"][0]["children"];
    // The Spark instance in front moves the run of pieces to index 1. A place counted from the
    // start of the run instead of the start of the list would put an override on the wrong child,
    // and the differing values 1 and 2 would show it.
    children.push_back(Json::parse(R"({"template": "Spark"})"));
    for (int i = 0; i < 8; ++i)
        children.push_back(
            Json::parse(R"({"template": "Piece", "position": [)" + std::to_string(i) + ", 0, 0]}"));
    write("scenes/doors.json", scene.dump());
    BakeResult r = bakeScene(path("scenes/doors.json"), path("build.json"), registry);
    ASSERT_TRUE(r.ok()) << ::testing::PrintToString(r.errors);
    for (Json& c : children)
        c["overrides"] = Json::parse(c["template"] == "Spark" ? R"({"Door": {"diamondIndex": 1}})"
                                                              : R"({"Door": {"diamondIndex": 2}})");
    EXPECT_EQ(json("scenes/doors.json"), scene);
}

TEST_F(SceneFileTest, BakeOfABrokenSceneWritesNothing) {
    const std::string text =
        R"({"name": "Doors", "objects": [{"name": "D", "components": [{"type": "Door", "fields": {"pick": "one"}}]}]})";
    write("scenes/doors.json", text);
    BakeResult r = bakeScene(path("scenes/doors.json"), path("build.json"), registry);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.errors,
              (std::vector<std::string>{path("scenes/doors.json") +
                                        ": objects[0].components[0].fields.pick: expected an integer, got "
                                        "\"one\""}));
    EXPECT_FALSE(r.written);
    // Compares bytes, not parsed content: a refused bake must not even reformat the file.
    EXPECT_EQ(read("scenes/doors.json"), text);
}

// --- the documented example ------------------------------------------------------------------

// Stands in for the game's and the engine's components in the example of docs/scene-format.md:
// describes, under the type name it was made for, the fields and methods the example uses.
class Stub : public Component {
public:
    // The letter selects the map a field is kept in and with it the field's type; describe() below
    // is the key to the letters. Note that the case counts: 's' is a string and 'S' a sprite.
    struct Schema {
        std::vector<std::pair<std::string, char>> fields; // kind: i f b s 2 v c t m S P e
        std::vector<std::string> methods;
    };
    static const std::map<std::string, Schema>& schemas() {
        static const std::map<std::string, Schema> s = {
            {"PlayerTrigger", {{{"index", 's'}, {"Speed", 'f'}}, {}}},
            {"RigidBody", {{{"mass", 'f'}, {"useGravity", 'b'}}, {}}},
            {"SphereCollider", {{{"radius", 'f'}, {"material", 'P'}}, {}}},
            {"BoxCollider", {{{"size", 'v'}, {"isTrigger", 'b'}}, {}}},
            {"MeshRenderer", {{{"mesh", 's'}, {"materials", 'm'}}, {}}},
            {"Spin", {{{"axis", 'v'}, {"speed", 'f'}}, {}}},
            {"Canvas", {}},
            {"RectTransform", {{{"stretch", 'b'}, {"size", '2'}}, {}}},
            {"UIManager", {{{"isCpiVideo", 'b'}}, {"TapToStart", "TapToContinue", "SuccesGame"}}},
            {"Image", {{{"color", 'c'}, {"sprite", 'S'}}, {}}},
            {"Text", {{{"text", 's'}}, {}}},
            {"CuttedPieceManager",
             {{{"Indexxes", 'l'}, {"SawMaterialsIndexes", 'l'}, {"SupposedToMaterialOfPieces", 'm'}}, {}}},
            {"Button", {{{"onClick", 'e'}}, {}}},
            {"LevelManager", {}},
            {"LaunchScene", {}},
            {"Camera", {{{"fieldOfView", 'f'}}, {}}},
            {"GManager",
             {{{"MaxCorrectPieceCut", 'i'},
               {"FirstMoney", 'i'},
               {"TestereTemplate", 't'},
               {"Speed", 'f'},
               {"pieceMat", 'P'}},
              {}}},
        };
        return s;
    }
    void describe(Fields& f) override {
        // at() throws for a type name without a schema. The stubs are registered from this same
        // map, so each of them finds its entry.
        const Schema& schema = schemas().at(typeName());
        for (auto& [name, kind] : schema.fields)
            switch (kind) {
            case 'i':
                // The first access creates the entry with a zero value. References to elements of
                // a std::map stay valid while others are added, so the visitor may hold on to one
                // field while the next ones are described.
                f.field(name, ints[name]);
                break;
            case 'f':
                f.field(name, floats[name]);
                break;
            case 'b':
                f.field(name, bools[name]);
                break;
            case 's':
                f.field(name, strings[name]);
                break;
            case '2':
                f.field(name, vec2s[name]);
                break;
            case 'v':
                f.field(name, vec3s[name]);
                break;
            case 'c':
                f.field(name, colors[name]);
                break;
            case 't':
                f.field(name, templates[name]);
                break;
            case 'm':
                f.field(name, materialLists[name]);
                break;
            case 'S':
                f.field(name, sprites[name]);
                break;
            case 'P':
                f.field(name, physics[name]);
                break;
            case 'e':
                f.field(name, calls[name]);
                break;
            case 'l':
                f.field(name, stringLists[name]);
                break;
            }
        // The methods do nothing; they need to exist so that a call in the example that names one
        // can be resolved.
        for (const std::string& m : schema.methods)
            f.method(m, [] {});
    }
    std::map<std::string, int> ints;
    std::map<std::string, float> floats;
    std::map<std::string, bool> bools;
    std::map<std::string, std::string> strings;
    std::map<std::string, Vec2> vec2s;
    std::map<std::string, Vec3> vec3s;
    std::map<std::string, Color> colors;
    std::map<std::string, const Template*> templates;
    std::map<std::string, std::vector<const Material*>> materialLists;
    std::map<std::string, const Sprite*> sprites;
    std::map<std::string, const PhysicMaterial*> physics;
    std::map<std::string, std::vector<SceneCall>> calls;
    std::map<std::string, std::vector<std::string>> stringLists;
};

TEST_F(SceneFileTest, TheDocumentedExampleLoadsAndPlays) {
    std::ifstream doc(SAWFIELD_SOURCE_DIR "/docs/scene-format.md");
    ASSERT_TRUE(doc);
    // Each "#### `file`" heading is followed by the file's JSON block.
    std::string line, file, text;
    bool inBlock = false;
    int files = 0;
    while (std::getline(doc, line)) {
        // The prefix of a heading is 6 characters long and the last backtick ends the name: in
        // "#### `build.json`" it stands at 16, so 10 characters are taken from position 6.
        // Headings inside a block are not looked at.
        if (!inBlock && line.rfind("#### `", 0) == 0)
            file = line.substr(6, line.rfind('`') - 6);
        else if (!inBlock && line == "```json" && !file.empty())
            inBlock = true;
        else if (inBlock && line == "```") {
            // Overwrites the fixture's file where the name is the same. Clearing the name
            // afterwards means that a further JSON block without its own heading is passed over.
            write(file, text);
            ++files;
            inBlock = false;
            file.clear();
            text.clear();
        } else if (inBlock)
            text += line + "\n";
    }
    // Guards against a changed heading style in the document: a block that was missed would
    // otherwise go unnoticed where the fixture's own file of that name still stands.
    ASSERT_EQ(files, 5);
    // The usual registry is not used here, since the example needs its own set of type names, all
    // served by the one stub class.
    Registry stubs;
    for (auto& [name, schema] : Stub::schemas())
        stubs.add<Stub>(name);
    std::vector<std::string> errors;
    auto build = loadBuild(path("build.json"), stubs, errors);
    ASSERT_TRUE(build) << ::testing::PrintToString(errors);
    EXPECT_EQ(build->sceneName(1), "Level01");

    World world;
    world.setBuild(build);
    world.loadScene(1);
    world.loadPending();
    SceneObject* level = world.find("Level");
    ASSERT_TRUE(level);
    // The position is that of the component in the document's list for this object, so reordering
    // the example breaks this line. The cast is valid because every type in this registry is a
    // Stub.
    auto* manager = static_cast<Stub*>(level->components()[1].get());
    EXPECT_EQ(manager->templates["TestereTemplate"], build->findTemplate("Saw"));
    EXPECT_EQ(manager->physics["pieceMat"], build->findPhysicMaterial("PieceGrip"));
    SceneObject* win = world.find("Canvas/WinButton");
    ASSERT_TRUE(win);
    auto* button = static_cast<Stub*>(win->components()[3].get());
    ASSERT_EQ(button->calls["onClick"].size(), 1u);
    // The call's target is a component, not an object, so it is compared through the object it
    // belongs to.
    EXPECT_EQ(&button->calls["onClick"][0].target->object(), world.find("Canvas"));
    SceneObject& saw = world.instantiate(*build->findTemplate("Saw"));
    EXPECT_EQ(saw.name(), "Saw(Clone)");
    EXPECT_EQ(saw.layer(), 8);
}

} // namespace
} // namespace sf::test
