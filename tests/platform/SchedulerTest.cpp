// Delayed calls by name: when they fire, in what order, and when they are dropped.
#include "support/SceneFixture.h"

#include "platform/scene/Fields.h"
#include "platform/schedule/Scheduler.h"

#include <string>
#include <vector>

namespace sf::test {
namespace {

// Shared by the components of this file, in the order their calls ran, so one list shows both the
// frame and the sequence.
std::vector<std::string> fired; // "<label>@<frame>"

// Offers its methods under the names that invoke looks up; each one notes itself first, so a call
// that fired leaves an entry whatever it does next.
class Callee : public Component {
public:
    std::string label;
    Ref<SceneObject> victim; // destroyed by Kill
    void describe(Fields& f) override {
        f.method("Fire", [this] { note(); });
        f.method("Again", [this] {
            note();
            // Asks for a zero delay from inside the pass. If the running pass picked it up, the
            // method would call itself again without end within one frame.
            invoke("Again", 0);
        });
        f.method("Kill", [this] {
            note();
            if (victim) world().destroy(*victim);
        });
    }
    void note() { fired.push_back(label + "@" + std::to_string(world().frameCount())); }
};

// Makes a delayed call from its frame handler, once.
class InvokesInFrame : public Component {
public:
    Callee* callee = nullptr;
    void onFrame() override {
        // Without this guard a new call would be made in each frame.
        if (done) return;
        done = true;
        callee->invoke("Fire", 0);
    }
    bool done = false;
};

class DelayedCallTest : public SceneFixture {
protected:
    // The list outlives a test, so entries of the one before must go first.
    DelayedCallTest() { fired.clear(); }
    Callee& callee(std::string label) {
        auto* c = object(label).addComponent<Callee>();
        c->label = std::move(label);
        return *c;
    }
};

TEST_F(DelayedCallTest, FiresInTheFirstPassWhoseTimeHasReachedIt) {
    Callee& a = callee("a");
    // At 60 frames a second, 0.5 s is reached in frame 30, so the 29 frames below stop just short
    // of it.
    a.invoke("Fire", 0.5);
    a.invoke("Fire", 0); // due at once: the pass of the next frame
    step(29);
    EXPECT_EQ(fired, std::vector<std::string>{"a@1"});
    step(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@1", "a@30"}));
    // Another second of frames shows that a fired call does not repeat.
    step(60);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(DelayedCallTest, CallMadeInAFrameHandlerFiresInThatFramesPass) {
    Callee& a = callee("a");
    a.object().addComponent<InvokesInFrame>()->callee = &a;
    step(1);
    EXPECT_EQ(fired, std::vector<std::string>{"a@1"});
}

TEST_F(DelayedCallTest, CallMadeDuringThePassWaitsForTheNextPass) {
    Callee& a = callee("a");
    a.invoke("Again", 0);
    step(3);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@1", "a@2", "a@3"}));
}

TEST_F(DelayedCallTest, CallsDueInOneFrameRunByDueTimeThenByOrder) {
    Callee& a = callee("a");
    Callee& b = callee("b");
    Callee& c = callee("c");
    Callee& d = callee("d");
    a.invoke("Fire", 0.3);
    b.invoke("Fire", 0.2);
    c.invoke("Fire", 0.2);
    d.invoke("Fire", 0.1);
    // One long frame of 0.5 s passes all four due times at once. The calls were made as a, b, c,
    // d; b and c tie at 0.2, so the one made first runs first.
    step(1, 0.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"d@1", "b@1", "c@1", "a@1"}));
    fired.clear();
    step(1);
    EXPECT_TRUE(fired.empty());
}

TEST_F(DelayedCallTest, CallIsDroppedWhenItsObjectOrComponentGoesFirst) {
    Callee& a = callee("a");
    Callee& b = callee("b");
    Callee& keep = callee("keep");
    a.invoke("Fire", 1.0);
    b.invoke("Fire", 1.0);
    keep.invoke("Fire", 1.0);
    run(0.5);
    world.destroy(a.object());
    // Here only the component goes and its object stays, while a loses its whole object. The
    // untouched keep shows that time did reach 1.0 s, at frame 60.
    world.destroy(b);
    run(1.0);
    EXPECT_EQ(fired, std::vector<std::string>{"keep@60"});
    // Dropping a call is silent, unlike calling an unknown method.
    EXPECT_TRUE(events("log").empty());
}

TEST_F(DelayedCallTest, CallWhoseTargetAnEarlierCallDestroysIsDropped) {
    Callee& killer = callee("killer");
    Callee& victim = callee("victim");
    killer.victim = &victim.object();
    // Both calls are due at 0.2 s, frame 12, and this one was made first. The victim's call is
    // thus already due in the same pass when its object is destroyed.
    killer.invoke("Kill", 0.2);
    victim.invoke("Fire", 0.2);
    run(0.5);
    EXPECT_EQ(fired, std::vector<std::string>{"killer@12"});
}

TEST_F(DelayedCallTest, UnknownMethodIsAWarningNamingTypeAndMethod) {
    Callee& a = callee("a");
    a.invoke("Fier", 0.1);
    run(0.5);
    EXPECT_TRUE(fired.empty());
    auto logs = events("log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].fields["level"], "warning");
    EXPECT_EQ(logs[0].fields["message"], "delayed call: Callee has no method \"Fier\"");
}

} // namespace
} // namespace sf::test
