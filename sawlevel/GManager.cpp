/*
 * Runs the cycle of saws in a level: CreateTestere makes one, ThrowTestere launches it, and
 * OldTestereGone, called by the saw as it leaves, draws a colour through TestereAdded and makes
 * the next. IsGameRunning gates both the throw and the replacement, isFlying marks a thrown saw,
 * and CurrentTestere admits one saw at a time. Upgrades change the capacities and scale kept here,
 * which are then passed to the current saw and to each new one. When the saw template, piece
 * field, wallet or UI is missing, the step is skipped with a single warning.
 */
#include "sawlevel/GManager.h"

#include "economy/MoneyManager.h"
#include "frame/Sounds.h"
#include "frame/UIBaseManager.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Build.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Requirements.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/WarnOnce.h"
#include "platform/scene/World.h"
#include "platform/schedule/Scheduler.h"
#include "platform/ui/Ui.h"
#include "sawlevel/CuttedPieceManager.h"
#include "sawlevel/PlayerTrigger.h"
#include "sawlevel/SawRules.h"

#include <cmath>
#include <limits>

namespace sf {

namespace {

const Vec3 kSpawnPoint(0, 7, 0);
constexpr int kLargestSizeLevel = 15; // "upg1" beyond this no longer grows the saw

// Keeps three decimals for the trace, so 1.23456 becomes 1.235.
double rounded(float v) {
    return std::round(static_cast<double>(v) * 1000.0) / 1000.0;
}

} // namespace

void GManager::describe(Fields& f) {
    f.field("MaxCorrectPieceCut", MaxCorrectPieceCut);
    f.field("MaxInCorrectPieceCut", MaxInCorrectPieceCut);
    f.field("FirstMoney", FirstMoney);
    f.field("TestereTemplate", TestereTemplate);
    f.field("Speed", Speed);
    f.field("InCorrectVfx", InCorrectVfx);
    f.field("pieceMat", pieceMat);
    f.field("TrailRend", TrailRend);
    f.field("SuperIndex", SuperIndex);
    f.field("UpgradeButtons", UpgradeButtons);
    f.method("Successs", [this] { Successs(); });
    f.method("CoinAdded", [this](SceneObject* coin) { CoinAdded(coin); });
    f.method("FinishedPiece", [this] { FinishedPiece(); });
    f.method("BaloncukGoes", [this] { BaloncukGoes(); });
    f.method("CreateTestere", [this] { CreateTestere(); });
    f.method("OldTestereGone", [this] { OldTestereGone(); });
    f.method("TestereAdded", [this] { TestereAdded(); });
}

void GManager::warnOnce(const std::string& key, const std::string& message) {
    // The sf:: is needed: inside the class the plain name would find this method and not the free
    // function.
    sf::warnOnce(warned_, key, world().log(), message);
}

CuttedPieceManager* GManager::field() {
    // Searched for again whenever the reference is empty, so the result may still be null and
    // callers must test it.
    if (!field_) field_ = world().findComponent<CuttedPieceManager>();
    return field_.get();
}

PlayerTrigger* GManager::currentSaw() const {
    SceneObject* saw = CurrentTestere.get();
    return saw ? saw->getComponent<PlayerTrigger>() : nullptr;
}

void GManager::requirements(Requirements& r) const {
    r.objectNamed("NextLevelButton");
    r.inScene<CuttedPieceManager>();
    r.inScene<UIBaseManager>();
}

void GManager::onFrame() {
    wrongVfx_.expire(world());
}

void GManager::ShowWrongVfx(const Vec3& at) {
    if (InCorrectVfx) wrongVfx_.show(world(), *InCorrectVfx, at, identityQuat(), 1);
}

void GManager::onSceneStart() {
    IsGameRunning = false;
    NextLevelButton = world().find("NextLevelButton");
    if (SceneObject* button = NextLevelButton.get())
        button->setActive(false);
    else
        warnOnce("NextLevelButton",
                 object().path() + ": the scene needs an active object named \"NextLevelButton\"");
    // Capacity and size last one level; the income stays.
    world().store().setInt(upgradeKey(SawUpgrade::Capacity), 0);
    world().store().setInt(upgradeKey(SawUpgrade::Size), 0);
    // Runs before CreateTestere so that the first saw gets the final numbers. With the first two
    // counters at 0, the scale becomes 1 and only the stored tolerance levels still add to a
    // capacity.
    for (SawUpgrade u : {SawUpgrade::Capacity, SawUpgrade::Size, SawUpgrade::Income, SawUpgrade::Tolerance})
        SetUpgrade(static_cast<int>(u), false);
    index = "0";
    CreateTestere();
    BaloncukGoes();
}

// The saw keeps its own copies of both numbers, so this must be called again after every change to
// them.
void GManager::applyCapacities(PlayerTrigger& saw) const {
    saw.setCapacities(MaxCorrectPieceCut, MaxInCorrectPieceCut);
}

void GManager::upgradeBought(int button) {
    // Button 1 buys upgrade 0 and button 4 upgrade 3; other numbers are ignored.
    if (button >= 1 && button <= 4) SetUpgrade(button - 1, true);
}

// Reads the stored level, raises it by one when bought, then applies the effect. Capacity and size
// add to the capacities only on a purchase, but tolerance also adds its whole stored level when
// merely applied: a stored 3 gives 3 more wrong pieces. Applying it twice in a level would
// therefore count it twice. Income has no branch here, so only its counter changes.
void GManager::SetUpgrade(int ind, bool IsUpg) {
    SettingsStore& store = world().store();
    int a = store.getInt(upgradeKey(ind), 0);
    if (IsUpg && a < std::numeric_limits<int>::max())
        store.setInt(upgradeKey(ind), ++a); // a counter stops at its top

    if (ind == static_cast<int>(SawUpgrade::Capacity)) {
        if (IsUpg) {
            MaxCorrectPieceCut += 3;
            MaxInCorrectPieceCut += 1;
        }
        if (PlayerTrigger* saw = currentSaw()) {
            applyCapacities(*saw);
            saw->TestereChange(); // the tier follows "upg0"
        }
    } else if (ind == static_cast<int>(SawUpgrade::Size)) {
        // Level 3 gives 1.3 and level 15 gives 2.5. Past that the scale stays, though a purchase
        // still raises both capacities below.
        if (a <= kLargestSizeLevel) ScaleIndex = static_cast<float>(a) * 0.1f + 1;
        if (IsUpg) {
            MaxCorrectPieceCut += 2;
            MaxInCorrectPieceCut += 1;
        }
        if (PlayerTrigger* saw = currentSaw()) {
            // A waiting saw may still be growing in; its grow-in tween would undo the resize.
            if (!isFlying) world().scheduler().killTweens(saw->transform());
            world().scheduler().tweenScale(saw->transform(), Vec3(SawRules::scalePerSizeIndex * ScaleIndex),
                                           0.1f);
            applyCapacities(*saw);
            saw->TestereChange();
        }
    } else if (ind == static_cast<int>(SawUpgrade::Tolerance)) {
        // Every level of it lets each saw cut one more wrong-colour piece, in every later level.
        MaxInCorrectPieceCut += IsUpg ? 1 : a;
        if (PlayerTrigger* saw = currentSaw()) applyCapacities(*saw);
    }
}

void GManager::CreateTestere() {
    // A saw that is waiting or flying blocks a second one, so the reference must be cleared before
    // a replacement can be made.
    if (CurrentTestere) return;
    if (!TestereTemplate) {
        warnOnce("TestereTemplate",
                 object().path() + ": GManager.TestereTemplate is not set; no saw can be made");
        return;
    }
    SceneObject& sawObject = world().instantiate(*TestereTemplate, kSpawnPoint, identityQuat());
    // Set before the PlayerTrigger check, so an object made from a template without one still
    // counts as the current saw and no more are made.
    CurrentTestere = &sawObject;
    world().scheduler().tweenScale(sawObject.transform(), Vec3(SawRules::scalePerSizeIndex * ScaleIndex),
                                   0.2f);
    PlayerTrigger* saw = sawObject.getComponent<PlayerTrigger>();
    if (!saw) {
        warnOnce("PlayerTrigger",
                 TestereTemplate->name() + ": the saw template needs a PlayerTrigger on its root");
        return;
    }
    applyCapacities(*saw);
    saw->Speed = Speed;
    // Also refreshes the tier model and materials, since setColour calls TestereChange.
    saw->setColour(index);
    world().trace().emit("next_saw", {{"index", index}});
}

void GManager::ThrowTestere(const Vec3& pos) {
    PlayerTrigger* saw = currentSaw();
    // isFlying stays true until OldTestereGone, so a saw can be thrown only once.
    if (!saw || isFlying || !IsGameRunning) return;
    saw->AddUpForce(pos);
    isFlying = true;
    world().sound().play(Sounds::Throw);
    world().trace().emit("throw", {{"x", rounded(pos.x)}, {"y", rounded(pos.y)}, {"index", saw->index}});
}

void GManager::OldTestereGone() {
    // Cleared first, because the saw destroys its object only after this call and CreateTestere
    // would otherwise return early. The colour is drawn before the new saw is made, as
    // CreateTestere reads index.
    CurrentTestere = nullptr;
    isFlying = false;
    if (!IsGameRunning) return;
    TestereAdded();
    CreateTestere();
}

void GManager::TestereAdded() {
    CuttedPieceManager* pieces = field();
    if (!pieces) {
        warnOnce("field",
                 object().path() + ": the scene has no CuttedPieceManager; the saw keeps its colour");
        return;
    }
    std::vector<int> totals = pieces->GetPieceCountByColorIndex();
    // Turns the counts into running totals, so each colour's chance follows its remaining pieces:
    // 5, 0, 3 becomes 5, 5, 8.
    for (std::size_t k = 1; k < totals.size(); ++k)
        totals[k] += totals[k - 1];
    const int total = totals.empty() ? 0 : totals.back();
    const int r = world().random().range(0, total);
    // Ties go to the lower position: the first running total that reaches r.
    std::size_t p = 0;
    // The totals never fall, so counting those below r gives the position. With 5, 5, 8, an r of 5
    // gives position 0 and 6 gives position 2; the empty colour 1 is passed over because its total
    // equals the one before.
    for (int t : totals)
        if (t < r) ++p;
    if (totals.empty())
        warnOnce("nogroups",
                 pieces->object().path() + ": the piece field has no colour group; the saw keeps its colour");
    else if (p < pieces->Indexxes.size())
        index = pieces->Indexxes[p];
    else
        warnOnce("Indexxes" + std::to_string(p), pieces->object().path() +
                                                     ": Indexxes has no entry for colour position " +
                                                     std::to_string(p) + "; the saw keeps its colour");
    // A colour door's choice, or one set in the scene, overrides the draw.
    if (SuperIndex != -1) index = std::to_string(SuperIndex);
    pieces->SetTriggerUpToIndex(index);
}

void GManager::SuperIndexDiamondTriggered(const std::string& ind) {
    int colour = 0;
    if (!CuttedPieceManager::parseIndex(ind, colour)) {
        warnOnce("super" + ind,
                 object().path() + ": colour door gave \"" + ind + "\", not a colour index; ignored");
        return;
    }
    // Later saws pick this up in TestereAdded; the current one, even in flight, is recoloured
    // here, and the pieces follow so that they match it.
    SuperIndex = colour;
    if (PlayerTrigger* saw = currentSaw()) {
        saw->setColour(std::to_string(SuperIndex));
    }
    if (CuttedPieceManager* pieces = field()) pieces->SetSameIndexOfAll(ind);
}

void GManager::FinishedPiece() {
    // Cleared first, so that a saw leaving from now on is not replaced.
    IsGameRunning = false;
    Successs();
    if (SceneObject* saw = CurrentTestere.get()) world().destroy(*saw);
}

void GManager::Successs() {
    if (UIBaseManager* ui = UIBaseManager::Instance())
        ui->SuccesGame();
    else
        warnOnce("UIManager", object().path() + ": the scene has no UIManager to show the success panel");
}

int GManager::GetBaloncukCount() const {
    return static_cast<int>(world().countWithTag("baloncuk"));
}

void GManager::BaloncukGoes() {
    const int n = GetBaloncukCount();
    SceneObject* button = NextLevelButton.get();
    Transform* holder = button ? button->transform().parent() : nullptr;
    Transform* counter = holder ? holder->child(1) : nullptr;
    // Without a button there is nothing to add, as onSceneStart has already warned about it.
    if (!counter) {
        if (button)
            warnOnce("counter",
                     button->path() + ": its parent needs a second child with the bubble counter label");
        return;
    }
    if (Text* label = counter->object().getComponent<Text>())
        label->text = std::to_string(n);
    else
        warnOnce("counterText", counter->object().path() + ": expected the bubble counter's Text on it");
    // The button takes the counter's place once no bubble is left, which may be right at scene
    // start.
    if (n <= 0) {
        button->setActive(true);
        counter->object().setActive(false);
    }
}

void GManager::MoneyEarn(int count) {
    if (count < 1) return;
    if (!wallet_) wallet_ = world().findComponent<MoneyManager>();
    MoneyManager* wallet = wallet_.get();
    if (!wallet) {
        warnOnce("wallet", object().path() + ": the scene has no MoneyManager; earnings are lost");
        return;
    }
    // A count of 10 makes ten separate payments of 1.
    for (int i = 0; i < count; ++i)
        wallet->IncreaseMoneyAndWrite(1);
}

void GManager::CoinAdded(SceneObject* coin) {
    if (!coin) return;
    Random& random = world().random();
    const float x = random.range(-3.0f, 3.0f);
    // The callback holds a handle and not the pointer, since the coin may be destroyed before the
    // jump ends. The body is added only then, so physics does not act on it during the tween.
    const Ref<SceneObject> handle(coin);
    world()
        .scheduler()
        .tweenJump(coin->transform(), Vec3(x, 4, -7.5f), 8, 1, 1)
        .setEase(Ease::Linear)
        .onComplete([handle] {
            if (SceneObject* c = handle.get()) c->addComponent<RigidBody>();
        });
    // Drawn in separate statements because C++ leaves the order of evaluating function arguments
    // open; this way the random values are always used in the same order.
    const int a = random.range(0, 360);
    const int b = random.range(0, 360);
    const int c = random.range(0, 360);
    world()
        .scheduler()
        .tweenRotation(coin->transform(),
                       Vec3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)), 0.5f)
        .setEase(Ease::Linear);
    ++coinCount;
}

} // namespace sf
