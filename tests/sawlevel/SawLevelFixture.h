// A saw-cutting level built in code and loaded as a scene is (every creation before any
// scene start): the screen overlay, a wallet, the saw-material library (tagged
// "SawsMaterialsManager", four tiers of palette variants), the piece field with its colour
// groups, the next-level button beside its bubble counter, bubbles, and the level
// controller with a saw template that builds the saw tree in code.
//
// Materials are named for where they belong, so a test reads what a renderer shows:
// "Piece<g>" for the pieces of group g, "Colour<i>" for SupposedToMaterialOfPieces[i],
// "L<tier>.<palette>.<part>" for the library, "Saw.<part>" for a fresh saw.
#pragma once

#include "economy/MoneyManager.h"
#include "frame/OverlayFixture.h"
#include "platform/motion/Spin.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Build.h"
#include "platform/schedule/Scheduler.h"
#include "platform/ui/Ui.h"
#include "platform/visual/Renderers.h"
#include "sawlevel/CuttedPieceManager.h"
#include "sawlevel/GManager.h"
#include "sawlevel/PlayerTrigger.h"
#include "support/ExpectNear.h"
#include "support/SceneFixture.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

// Tests name only the settings they change; g++ 12 warns about every member left to its default.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace sf::test {

constexpr int kSawLayer = 8; // the saw's own collider is not on "Default", so it never finds itself

// A template whose tree is made by a function.
class CodeTemplate : public Template {
public:
    using Make = std::function<SceneObject&(World&)>;
    CodeTemplate(std::string name, Make make) : make_(std::move(make)) { name_ = std::move(name); }
    SceneObject& build(World& world) const override { return make_(world); }

private:
    Make make_;
};

struct Group {
    std::string name;
    int pieces = 0;
};

struct LevelSetup {
    std::vector<Group> groups = {{"0", 4}, {"1", 4}};
    // Empty: "0", "1", ... one per group.
    std::vector<std::string> indexxes;
    std::vector<std::string> sawMaterials;
    int capacity = 10;
    int tolerance = 2;
    int bubbles = 0;
    bool sawGravity = false;
    bool pieceInside = false; // each piece gets a hidden first child
    // Where piece j of group g stands; the default is a grid well below the spawn point.
    std::function<Vec3(int g, int j)> place;
};

class SawLevelFixture : public SceneFixture {
protected:
    static constexpr int kTiers = 4;
    static constexpr int kPalettes = 8;

    SawLevelFixture() {
        Layers::define(kSawLayer, "Saw");
        piecePhysics.name = "PiecePhysics";
    }

    const Material* material(const std::string& name) {
        for (const Material& m : materials_)
            if (m.name == name) return &m;
        materials_.push_back(Material{name, Color{}});
        return &materials_.back();
    }
    static std::string nameOf(const Material* m) { return m ? m->name : "(none)"; }

    // --- building -----------------------------------------------------------------------
    SceneObject& make(std::string name, SceneObject* parent = nullptr) {
        return world.createBuildObject(std::move(name), parent ? &parent->transform() : nullptr);
    }

    SceneObject& makePiece(SceneObject& group, const Vec3& at, int g, bool inside) {
        SceneObject& p = make("Piece", &group);
        p.setTag("piece");
        p.transform().setPosition(at);
        auto* box = p.addComponent<BoxCollider>();
        box->setTrigger(true); // the field makes them solid at scene start
        p.addComponent<MeshRenderer>()->materials = {material("Piece" + std::to_string(g))};
        if (inside) make("Inside", &p).setActive(false);
        return p;
    }

    void build(const LevelSetup& setup) {
        overlay = buildOverlay(world, true);

        SceneObject& walletObject = make("Wallet");
        wallet = walletObject.addComponent<MoneyManager>();
        wallet->moneyObject = &coin;
        wallet->setPoolSize(4);
        wallet->moneyText = make("MoneyLabel", &walletObject).addComponent<Text>();
        wallet->moneyTargetInUI = &make("MoneyIcon", &walletObject).transform();

        library = &make("SawMaterials");
        library->setTag("SawsMaterialsManager");
        library->transform().setPosition(Vec3(0, -60, 0));
        for (int t = 0; t < kTiers; ++t) {
            SceneObject& tier = make("Tier" + std::to_string(t), library);
            for (int v = 0; v < kPalettes; ++v) {
                SceneObject& variant = make("Variant" + std::to_string(v), &tier);
                for (const char* part : {"renk", "renk2", "testere"})
                    make(part, &variant).addComponent<MeshRenderer>()->materials = {
                        material("L" + std::to_string(t) + "." + std::to_string(v) + "." + part)};
            }
        }

        fieldObject = &make("Field");
        field = fieldObject->addComponent<CuttedPieceManager>();
        int numbered = 0;
        for (std::size_t g = 0; g < setup.groups.size(); ++g) {
            const Group& spec = setup.groups[g];
            SceneObject& group = make(spec.name, fieldObject);
            for (int j = 0; j < spec.pieces; ++j) {
                const Vec3 at =
                    setup.place
                        ? setup.place(static_cast<int>(g), j)
                        : Vec3(-5.0f + 1.1f * static_cast<float>(j % 10),
                               -2.0f - 1.1f * static_cast<float>(g) - 8.0f * static_cast<float>(j / 10), 0);
                makePiece(group, at, static_cast<int>(g), setup.pieceInside);
            }
            int k = 0;
            if (CuttedPieceManager::parseIndex(spec.name, k) && k >= 0) ++numbered;
        }
        for (int i = 0; i < std::max(numbered, 3); ++i)
            field->SupposedToMaterialOfPieces.push_back(material("Colour" + std::to_string(i)));
        field->Indexxes = setup.indexxes;
        field->SawMaterialsIndexes = setup.sawMaterials;
        for (int i = 0; i < numbered; ++i) {
            if (setup.indexxes.empty()) field->Indexxes.push_back(std::to_string(i));
            if (setup.sawMaterials.empty()) field->SawMaterialsIndexes.push_back(std::to_string(i));
        }

        SceneObject& levelUi = make("LevelUI");
        nextButton = &make("NextLevelButton", &levelUi);
        counter = make("BubbleCounter", &levelUi).addComponent<Text>();
        for (int i = 0; i < setup.bubbles; ++i) {
            SceneObject& bubble = make("Bubble" + std::to_string(i));
            bubble.setTag("baloncuk");
            bubbles.push_back(&bubble);
        }

        sawGravity = setup.sawGravity;
        SceneObject& controller = make("LevelController");
        gm = controller.addComponent<GManager>();
        gm->MaxCorrectPieceCut = setup.capacity;
        gm->MaxInCorrectPieceCut = setup.tolerance;
        gm->TestereTemplate = &sawTemplate;
        gm->InCorrectVfx = &wrongVfx;
        gm->TrailRend = &trail;
        gm->pieceMat = &piecePhysics;
    }

    // Starts the level as a scene load does: creation of everything, then the first frame
    // (scene start of the overlay, the field and the controller, which makes the first saw).
    void begin() {
        std::vector<SceneObject*> roots(world.roots().begin(), world.roots().end());
        for (SceneObject* r : roots)
            world.awaken(*r);
        step(1);
    }
    // Ends the level built so far and forgets its trace, for a table that builds one level per row.
    void reset() {
        for (SceneObject* r : std::vector<SceneObject*>(world.roots().begin(), world.roots().end()))
            world.destroy(*r);
        bubbles.clear();
        step(1);
        world.trace().clearRecorded();
    }
    void level(const LevelSetup& setup = {}) {
        build(setup);
        begin();
    }

    // --- reading ------------------------------------------------------------------------
    PlayerTrigger* saw() const { return gm->currentSaw(); }
    SceneObject* group(const std::string& name) const {
        Transform* t = fieldObject->transform().find(name);
        return t ? &t->object() : nullptr;
    }
    // The objects under a group now (cut pieces have left it).
    static std::vector<SceneObject*> childrenOf(const SceneObject* holder) {
        std::vector<SceneObject*> out;
        if (holder)
            for (Transform* c : holder->transform().children())
                out.push_back(&c->object());
        return out;
    }
    static bool isCut(const SceneObject& piece) {
        return piece.tag() == "ReadyForCoin" && piece.transform().parent() == nullptr &&
               piece.getComponent<RigidBody>() != nullptr;
    }
    SceneObject* tierModel(int tier) const {
        Transform* t = saw() ? saw()->transform().child(tier) : nullptr;
        return t ? &t->object() : nullptr;
    }
    // The renderer that shows the blade: on "testere", or on its first child when it has one.
    static MeshRenderer* bladeRenderer(SceneObject& model) {
        Transform* blade = model.transform().find("testere");
        if (blade->childCount() > 0) blade = blade->child(0);
        return blade->object().getComponent<MeshRenderer>();
    }
    int warningsContaining(const std::string& text) const {
        int n = 0;
        for (const TraceEvent& e : events("log"))
            if (e.fields.value("level", "") == "warning" &&
                e.fields.value("message", "").find(text) != std::string::npos)
                ++n;
        return n;
    }
    int haptics(int kind) const {
        int n = 0;
        for (const TraceEvent& e : events("haptic"))
            if (e.fields.value("kind", -1) == kind) ++n;
        return n;
    }
    int statusRaised(const std::string& name) const {
        int n = 0;
        for (const TraceEvent& e : events("status"))
            if (e.fields.value("name", "") == name) ++n;
        return n;
    }
    // Lets the saw fly: the throw clears these two freezes.
    void unfreeze(PlayerTrigger& s) {
        RigidBody* body = s.body();
        body->setConstraints(body->constraints() & ~unsigned(FreezePositionX | FreezePositionY));
    }

    Overlay overlay;
    MoneyManager* wallet = nullptr;
    SceneObject* library = nullptr;
    SceneObject* fieldObject = nullptr;
    CuttedPieceManager* field = nullptr;
    SceneObject* nextButton = nullptr;
    Text* counter = nullptr;
    std::vector<SceneObject*> bubbles;
    GManager* gm = nullptr;
    PhysicMaterial piecePhysics;
    bool sawGravity = false;

    // Root: PlayerTrigger, RigidBody (X, Y frozen until the throw; Z and rotation always),
    // SphereCollider. Children Tier0..Tier3 with Spin and renk, renk2, testere, vfx; the
    // blade of tier 1 carries its renderer on a child, as some models do.
    CodeTemplate sawTemplate{
        "Saw", [this](World& w) -> SceneObject& {
            SceneObject& root = w.createBuildObject("Saw");
            root.setLayer(kSawLayer);
            root.addComponent<PlayerTrigger>();
            auto* body = root.addComponent<RigidBody>();
            body->setUseGravity(sawGravity);
            body->setConstraints(FreezePositionX | FreezePositionY | FreezePositionZ | FreezeRotation);
            root.addComponent<SphereCollider>()->setRadius(0.5f);
            for (int t = 0; t < kTiers; ++t) {
                SceneObject& model = w.createBuildObject("Tier" + std::to_string(t), &root.transform());
                model.setActive(t == 0);
                model.addComponent<Spin>();
                for (const char* part : {"renk", "renk2"})
                    w.createBuildObject(part, &model.transform()).addComponent<MeshRenderer>()->materials = {
                        material(std::string("Saw.") + part)};
                SceneObject& blade = w.createBuildObject("testere", &model.transform());
                blade.transform().setLocalScale(Vec3(151));
                SceneObject& bladeMesh = t == 1 ? w.createBuildObject("mesh", &blade.transform()) : blade;
                bladeMesh.addComponent<MeshRenderer>()->materials = {material("Saw.testere")};
                w.createBuildObject("vfx", &model.transform()).setActive(false);
            }
            return root;
        }};
    CodeTemplate trail{"Trail", [](World& w) -> SceneObject& {
                           SceneObject& o = w.createBuildObject("Trail");
                           o.addComponent<TrailRenderer>();
                           return o;
                       }};
    CodeTemplate wrongVfx{"WrongVfx",
                          [](World& w) -> SceneObject& { return w.createBuildObject("WrongVfx"); }};
    CodeTemplate coin{"Coin", [](World& w) -> SceneObject& {
                          SceneObject& o = w.createBuildObject("Coin");
                          o.addComponent<Image>();
                          return o;
                      }};

private:
    std::deque<Material> materials_;
};

} // namespace sf::test
