// Single-instance access across scene loads, before and after a manager exists, and the
// level-editor guard built on it.
#include "support/SceneFixture.h"

#include "OverlayFixture.h"
#include "frame/LevelEditor.h"
#include "frame/Singleton.h"

#include <string>
#include <vector>

namespace sf::test {
namespace {

class Manager : public Singleton<Manager> {};
class SpecialManager : public Manager {};
class Other : public Singleton<Other> {};

class SingletonTest : public SceneFixture {};

TEST_F(SingletonTest, EachSceneLoadYieldsThatScenesManager) {
    auto scene = [](World& w) { w.createBuildObject("Managers").addComponent<Manager>(); };
    world.setBuild(std::make_shared<CodeBuild>(std::vector<CodeBuild::Scene>{scene, scene}));
    world.loadScene(0);
    world.loadPending();
    Manager* first = Manager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Manager::Instance(), first);
    Ref<Manager> firstRef(first);
    world.loadScene(1);
    world.loadPending();
    ASSERT_TRUE(firstRef.expired());
    // Compared by handle: the new manager may well sit at the old one's address.
    Ref<Manager> second(Manager::Instance());
    ASSERT_TRUE(second);
    EXPECT_FALSE(second == firstRef);
    EXPECT_EQ(second.get(), world.findComponent<Manager>());
}

TEST_F(SingletonTest, NoneUntilAManagerIsOnAnActiveObject) {
    EXPECT_EQ(Manager::Instance(), nullptr);
    SceneObject& hidden = object("hidden");
    hidden.setActive(false);
    auto* inactive = hidden.addComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), nullptr);
    hidden.setActive(true);
    EXPECT_EQ(Manager::Instance(), inactive);
}

TEST_F(SingletonTest, FoundInstanceIsReusedUntilDestroyedAndDerivedTypesCount) {
    SceneObject& a = object("a");
    auto* special = a.addComponent<SpecialManager>();
    EXPECT_EQ(Manager::Instance(), special);
    EXPECT_EQ(Other::Instance(), nullptr); // each type has its own cache
    // Another manager is not looked for while the cached one lives.
    auto* later = object("b").addComponent<Manager>();
    object("c").addComponent<SpecialManager>()->object().setActive(false);
    EXPECT_EQ(Manager::Instance(), special);
    world.destroy(a);
    EXPECT_EQ(Manager::Instance(), later);
    world.destroy(later->object());
    EXPECT_EQ(Manager::Instance(), nullptr);
}

// A template that makes one bare object under its own name.
class NamedTemplate : public Template {
public:
    explicit NamedTemplate(std::string name) { name_ = std::move(name); }
    SceneObject& build(World& world) const override { return world.createBuildObject(name_); }
};

class LevelEditorTest : public SceneFixture {
protected:
    void useTemplate(const Template* t) {
        auto* editor = object("Editor").addComponent<LevelEditor>();
        editor->levelEditorManager = t;
        editor->onEditorEdit(); // what the level editor runs after a field edit
    }
    int clones() {
        int n = 0;
        world.visitAll([&](SceneObject& o) {
            n += o.name() == "LevelEditorManager(Clone)";
            return true;
        });
        return n;
    }
    std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (auto& e : events("log"))
            out.push_back(e.fields["message"]);
        return out;
    }
};

TEST_F(LevelEditorTest, SecondCreateWarnsAndCreatesNothing) {
    NamedTemplate tpl("LevelEditorManager");
    useTemplate(&tpl);
    LevelEditor::CreateLevelEditorManager();
    EXPECT_EQ(clones(), 1);
    EXPECT_TRUE(warnings().empty());
    LevelEditor::CreateLevelEditorManager();
    EXPECT_EQ(clones(), 1);
    EXPECT_EQ(warnings(),
              (std::vector<std::string>{"You already have an Level Editor Manager --Quorvelini--"}));
    // A hidden clone still exists.
    world.find("LevelEditorManager(Clone)")->setActive(false);
    LevelEditor::CreateLevelEditorManager();
    EXPECT_EQ(clones(), 1);
    EXPECT_EQ(warnings().size(), 2u);
    useTemplate(nullptr);
}

TEST_F(LevelEditorTest, WithoutATemplateNothingIsCreatedAndTheDesignerIsTold) {
    useTemplate(nullptr);
    LevelEditor::CreateLevelEditorManager();
    EXPECT_EQ(clones(), 0);
    EXPECT_EQ(warnings(),
              (std::vector<std::string>{
                  "LevelEditor: no levelEditorManager template has been set in the level editor"}));
}

} // namespace
} // namespace sf::test
