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
#include "platform/scene/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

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
    // pieceMat, TrailRend, SuperIndex; the operations a scene may bind (Successs, CoinAdded, ...)
    void describe(Fields& f) override;
    // "NextLevelButton", a piece field and an overlay in the scene
    void requirements(Requirements& r) const override;
    // Resets the per-level upgrades, makes the first saw, shows the bubble counter.
    void onSceneStart() override;

    void setGameRunning(bool running) override { IsGameRunning = running; }
    int firstMoney() const override { return FirstMoney; }

    // Upgrade `ind` ("upg" + ind); with IsUpg one more level is bought, otherwise only applied.
    void SetUpgrade(int ind, bool IsUpg) override;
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
    // Reports a fault of the scene content once per level.
    void warnOnce(const std::string& key, const std::string& message);

    int MaxCorrectPieceCut = 0;   // capacity of each new saw
    int MaxInCorrectPieceCut = 0; // wrong-colour tolerance of each new saw
    int FirstMoney = 0;           // starting money, read by the wallet on first run
    Ref<SceneObject> NextLevelButton;
    const Template* TestereTemplate = nullptr;
    std::string index = "0"; // colour index of the next saw
    float Speed = 200;       // throw speed given to each saw
    float ScaleIndex = 1;    // a saw's local scale is 0.5 x ScaleIndex
    bool IsGameRunning = false;
    const Template* InCorrectVfx = nullptr;
    const PhysicMaterial* pieceMat = nullptr;
    Ref<SceneObject> CurrentTestere;
    bool isFlying = false;
    const Template* TrailRend = nullptr;
    int coinCount = 0;
    int SuperIndex = -1; // -1: none; else the colour index of every later saw

private:
    CuttedPieceManager* field();
    void applyCapacities(PlayerTrigger& saw) const;

    Ref<CuttedPieceManager> field_;
    Ref<MoneyManager> wallet_;
    std::set<std::string> warned_;
};

} // namespace sf
