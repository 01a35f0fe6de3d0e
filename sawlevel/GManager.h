// The level controller of a saw-cutting level, one per scene. It owns the current saw:
// makes it hanging at (0, 7, 0), lets the throw input throw it once the level runs, and
// when the saw has left the play area draws the next colour from the pieces still on the
// field and makes the next saw. It applies the saw upgrades of the upgrade panel ("upg0"
// capacity, "upg1" size, "upg2" income; the first two last one level), switches every saw
// to one colour at a colour door, pays money into the wallet, keeps the bubble counter
// beside the next-level button and ends the level with success.
//
// The screen flow reaches it through LevelController (tap to start); the saw, the throw
// input, the collectors and the upgrade panel call it directly.
#pragma once

#include "frame/LevelController.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/EffectPool.h"

#include <set>
#include <string>

namespace sf {

class CuttedPieceManager;
class MoneyManager;
class PlayerTrigger;
class Template;
struct PhysicMaterial;

class GManager : public Component, public LevelController {
public:
    // MaxCorrectPieceCut, MaxInCorrectPieceCut, FirstMoney, TestereTemplate, Speed, InCorrectVfx,
    // pieceMat, TrailRend, SuperIndex, UpgradeButtons; the operations a scene may bind (Successs, CoinAdded,
    // ...)
    void describe(Fields& f) override;
    // "NextLevelButton", a piece field and an overlay in the scene
    void requirements(Requirements& r) const override;
    // Resets the per-level upgrades, makes the first saw, shows the bubble counter.
    void onSceneStart() override;
    // Destroys the wrong-cut effects whose second is up and that no new one took.
    void onFrame() override;

    void setGameRunning(bool running) override { IsGameRunning = running; }
    int firstMoney() const override { return FirstMoney; }

    // The upgrade panel's buttons 1 to 4 buy the saw upgrades 0 to 3 (SawUpgrade).
    void upgradeBought(int button) override;
    int upgradeButtons() const override { return UpgradeButtons; }
    // Upgrade `ind` ("upg" + ind, SawUpgrade); with IsUpg one more level is bought, otherwise
    // only applied.
    void SetUpgrade(int ind, bool IsUpg);
    // Throws the waiting saw towards `pos`; ignored unless a saw waits and the level runs.
    void ThrowTestere(const Vec3& pos);
    // The current saw has left the play area.
    void OldTestereGone();
    // Draws the next saw's colour from the pieces left on the field.
    void TestereAdded();
    void CreateTestere();
    // A colour door was passed: every saw from now on has colour `ind`.
    void SuperIndexDiamondTriggered(const std::string& ind);
    // The level is won.
    void FinishedPiece();
    // A bubble has gone (its tag already changed): recounts and updates the counter.
    void BaloncukGoes();
    int GetBaloncukCount() const;
    // One wallet payment per unit.
    void MoneyEarn(int count);
    // Tosses a coin up and lets it fall.
    void CoinAdded(SceneObject* coin);
    void Successs();

    PlayerTrigger* currentSaw() const;
    // The current saw's object, waiting or flying; empty between saws.
    Ref<SceneObject> currentSawObject() const { return CurrentTestere; }
    bool gameRunning() const { return IsGameRunning; }
    // The current saw has been thrown and has not yet left.
    bool sawFlying() const { return isFlying; }
    // The colour index the next saw gets.
    const std::string& nextIndex() const { return index; }
    // A saw's local scale is SawRules::scalePerSizeIndex x this.
    float scaleIndex() const { return ScaleIndex; }
    // Coins tossed by CoinAdded.
    int coinsTossed() const { return coinCount; }
    // The InCorrectVfx effect at `at` for a second (one whose second is up is moved there).
    void ShowWrongVfx(const Vec3& at);
    // Reports a fault of the scene content once per level, for the level and its saws alike.
    void warnOnce(const std::string& key, const std::string& message);

    // Set by the scene (describe); the upgrades raise the two capacities during a level.
    int MaxCorrectPieceCut = 0;   // capacity of each new saw
    int MaxInCorrectPieceCut = 0; // wrong-colour tolerance of each new saw
    int FirstMoney = 0;           // starting money, read by the wallet on first run
    const Template* TestereTemplate = nullptr;
    float Speed = 200; // throw speed given to each saw
    const Template* InCorrectVfx = nullptr;
    const PhysicMaterial* pieceMat = nullptr;
    const Template* TrailRend = nullptr;
    int SuperIndex = -1; // -1: none; else the colour index of every later saw
    // Buttons the panel shows (4 adds the lasting tolerance upgrade); 0: the panel's own count.
    int UpgradeButtons = 0;

private:
    EffectPool wrongVfx_;
    Ref<SceneObject> NextLevelButton;
    std::string index = "0"; // colour index of the next saw
    float ScaleIndex = 1;
    bool IsGameRunning = false;
    Ref<SceneObject> CurrentTestere;
    bool isFlying = false;
    int coinCount = 0;

    CuttedPieceManager* field();
    void applyCapacities(PlayerTrigger& saw) const;

    Ref<CuttedPieceManager> field_;
    Ref<MoneyManager> wallet_;
    std::set<std::string> warned_;
};

} // namespace sf
