// Status events: order, immutability during a raise, unsubscribe semantics, dead subscribers.
#include "support/SceneFixture.h"

#include "OverlayFixture.h"
#include "frame/StatusEvent.h"
#include "frame/UIManager.h"

#include <string>
#include <vector>

namespace sf::test {
namespace {

// Each handler appends a label to this one vector, and a test raises a StatusEvent and compares
// the vector with the exact sequence it expects, so order, repeats and absences all show up in one
// check. The fixture clears the vector before each test because it outlives them. Most tests raise
// the fixture's own event with Listener components; the last one uses the static
// UIManager::OnStart, whose subscribers must disappear with their scene.
std::vector<std::string> calls;

class Listener : public Component {
public:
    std::string label;
    StatusEvent* event = nullptr; // the event that the re-entrant handlers change
    void Hit() { calls.push_back(label); }
    void Other() { calls.push_back(label + ".other"); }
    void SubscribeHit() {
        // Logged before the list changes, so the sequence also proves that this handler itself
        // ran, and where in the raise.
        calls.push_back(label + ".subscribing");
        event->subscribe(GameStatus(this, &Listener::Hit));
    }
    void UnsubscribeHit() {
        calls.push_back(label + ".unsubscribing");
        event->unsubscribe(GameStatus(this, &Listener::Hit));
    }
};

class StatusEventTest : public SceneFixture {
protected:
    StatusEventTest() { calls.clear(); }
    Listener& listener(std::string label) {
        // The object takes its name from label before the next line moves the string away;
        // swapping the two would name the object after a moved-from string.
        auto* l = object(label).addComponent<Listener>();
        l->label = std::move(label);
        l->event = &event;
        return *l;
    }
    StatusEvent event{"OnTest"};
};

TEST_F(StatusEventTest, RaiseCallsHandlersInSubscriptionOrderAndTwiceWhenSubscribedTwice) {
    Listener& a = listener("a");
    Listener& b = listener("b");
    event.raise(); // empty: nothing, but still a raise
    event.subscribe(GameStatus(&b, &Listener::Hit));
    event.subscribe(GameStatus(&a, &Listener::Hit));
    event.subscribe(GameStatus(&b, &Listener::Hit));
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "a", "b"}));
    // Two raises give two records although the first called nobody and the second made three
    // calls: a record belongs to the raise, not to the handler.
    EXPECT_EQ(events("status").size(), 2u);
    EXPECT_EQ(events("status")[0].fields["name"], "OnTest");
}

TEST_F(StatusEventTest, ChangesDuringARaiseTakeEffectAtTheNextRaise) {
    Listener& adder = listener("adder");
    Listener& remover = listener("remover");
    Listener& late = listener("late");
    event.subscribe(GameStatus(&adder, &Listener::SubscribeHit));
    event.subscribe(GameStatus(&remover, &Listener::UnsubscribeHit));
    event.subscribe(GameStatus(&remover, &Listener::Hit));
    event.subscribe(GameStatus(&late, &Listener::Hit));
    // Four handlers are registered when this raise begins. The first adds adder's Hit and the
    // second removes remover's Hit, yet the raise still runs the original four.
    event.raise();
    // adder's new handler did not run in this raise, remover's removed one still did.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"adder.subscribing", "remover.unsubscribing", "remover", "late"}));
    calls.clear();
    // Both list-changing handlers go first, otherwise the second raise would alter the list again.
    // What remains is late's Hit, then adder's Hit, which was appended during the first raise.
    event.unsubscribe(GameStatus(&adder, &Listener::SubscribeHit));
    event.unsubscribe(GameStatus(&remover, &Listener::UnsubscribeHit));
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"late", "adder"}));
}

TEST_F(StatusEventTest, UnsubscribeRemovesTheMostRecentEqualRegistrationOnly) {
    Listener& a = listener("a");
    Listener& b = listener("b");
    event.subscribe(GameStatus(&a, &Listener::Hit));
    event.subscribe(GameStatus(&b, &Listener::Hit));
    event.subscribe(GameStatus(&a, &Listener::Other));
    event.subscribe(GameStatus(&a, &Listener::Hit));
    // Registrations one and four are equal. Dropping the later one leaves a, b, a.other; dropping
    // the earlier one would have given b, a.other, a.
    event.unsubscribe(GameStatus(&a, &Listener::Hit));
    // Same method on another object, or another method on the same object, is not equal.
    event.unsubscribe(GameStatus(&b, &Listener::Other));
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a.other"}));
    // Four subscriptions less one match make three; the unsubscribe that matched nothing changed
    // nothing.
    EXPECT_EQ(event.handlerCount(), 3u);
}

TEST_F(StatusEventTest, DestroyedSubscriberIsSkippedAndPruned) {
    Listener& a = listener("a");
    Listener& gone = listener("gone");
    Listener& c = listener("c");
    event.subscribe(GameStatus(&a, &Listener::Hit));
    event.subscribe(GameStatus(&gone, &Listener::Hit));
    event.subscribe(GameStatus(&c, &Listener::Hit));
    // The destroyed listener sits between two live ones, so the test also shows that pruning it
    // does not skip the handler after it.
    world.destroy(gone.object());
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(event.handlerCount(), 2u);
    step(); // the memory goes too: the event holds no pointer into it
    calls.clear();
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
}

class Destroyer : public Component {
public:
    Ref<SceneObject> victim;
    void Strike() {
        calls.push_back("strike");
        // The Ref tests false once its object is destroyed, so a further strike would do nothing.
        if (victim) world().destroy(*victim);
    }
};

TEST_F(StatusEventTest, SubscriberDestroyedByAnEarlierHandlerOfTheSameRaiseIsNotCalled) {
    auto* destroyer = object("destroyer").addComponent<Destroyer>();
    Listener& victim = listener("victim");
    destroyer->victim = &victim.object();
    // The destroyer must subscribe first: the victim is then alive when the raise begins and dead
    // when its turn comes.
    event.subscribe(GameStatus(destroyer, &Destroyer::Strike));
    event.subscribe(GameStatus(&victim, &Listener::Hit));
    event.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"strike"}));
}

// Subscribes when created, as the game's listeners do.
class SceneListener : public Component {
public:
    // There is no matching unsubscribe; the subscription ends because its object is destroyed with
    // the scene.
    void onCreate() override { UIManager::OnStart.subscribe(GameStatus(this, &SceneListener::Started)); }
    void Started() { calls.push_back(object().name()); }
};

TEST_F(StatusEventTest, SceneLoadEndsTheSubscriptionsOfTheUnloadedScene) {
    auto scene = [](const char* name) {
        return [name](World& w) { w.createBuildObject(name).addComponent<SceneListener>(); };
    };
    world.setBuild(
        std::make_shared<CodeBuild>(std::vector<CodeBuild::Scene>{scene("first"), scene("second")}));
    world.loadScene(0);
    world.loadPending();
    UIManager::OnStart.raise();
    world.loadScene(1);
    // This frame carries out the requested load, so the first scene's listener is gone before the
    // next raise.
    step();
    UIManager::OnStart.raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(UIManager::OnStart.handlerCount(), 1u);
}

} // namespace
} // namespace sf::test
