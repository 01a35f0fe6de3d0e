// Timed routines: the eager first step, when a wait ends, and how a routine ends with its
// object, by an exception or with the scheduler. Run under AddressSanitizer as well: a
// cancelled routine must free its frame (the Sentinel counts live frames).
#include "support/SceneFixture.h"

#include "platform/schedule/Routine.h"
#include "platform/schedule/Scheduler.h"

#include <memory>
#include <stdexcept>
#include <vector>

namespace sf::test {
namespace {

struct Probe {
    std::vector<long> frames; // the frame of every step
    int alive = 0;            // routine frames not yet destroyed
};

struct Sentinel {
    explicit Sentinel(int* counter) : counter(counter) { ++*counter; }
    ~Sentinel() { --*counter; }
    int* counter;
};

// Steps once at once, then once after each of `count` waits of `seconds`.
Routine Ticker(World* w, Probe* p, double seconds, int count) {
    Sentinel s(&p->alive);
    p->frames.push_back(w->frameCount());
    for (int i = 0; i < count; ++i) {
        co_await wait(seconds);
        p->frames.push_back(w->frameCount());
    }
}

Routine Idle(Probe* p) {
    Sentinel s(&p->alive);
    co_await wait(1);
}

Routine Nested(World* w, Probe* p) {
    for (int outer = 0; outer < 2; ++outer) {
        co_await wait(0.5);
        p->frames.push_back(w->frameCount());
        for (int inner = 0; inner < 2; ++inner) {
            co_await wait(0);
            p->frames.push_back(w->frameCount());
        }
    }
}

// Destroys its own object in its second step, then asks for a third.
Routine SelfDestruct(World* w, Ref<SceneObject> owner, Probe* p) {
    Sentinel s(&p->alive);
    co_await wait(0);
    p->frames.push_back(w->frameCount());
    w->destroy(*owner);
    co_await wait(0);
    p->frames.push_back(w->frameCount());
}

// Starts a second routine from inside the routine pass.
Routine Spawner(World* w, SceneObject* owner, Probe* child) {
    co_await wait(0);
    Routine r = Ticker(w, child, 0, 1);
    w->scheduler().start(std::move(r), *owner);
}

Routine Thrower(bool atOnce) {
    if (atOnce) throw std::runtime_error("bad first step");
    co_await wait(0);
    throw std::runtime_error("bad second step");
}

Routine StopsItself(World* w, SceneObject* owner, Probe* p) {
    Sentinel s(&p->alive);
    co_await wait(0);
    w->scheduler().stopRoutines(*owner);
    p->frames.push_back(w->frameCount()); // the step runs to its suspension
    co_await wait(0);
    p->frames.push_back(w->frameCount());
}

// Starts a ticker from its first frame handler, through the component shortcut.
class Starter : public Component {
public:
    Probe* probe = nullptr;
    double seconds = 0;
    int count = 1;
    void onFrame() override {
        if (started) return;
        started = true;
        startRoutine(Ticker(&world(), probe, seconds, count));
    }
    bool started = false;
};

// Probes outlive the world (a base destroyed after it), since routines still waiting at the
// end of a test are freed with the world and count themselves down as they go.
struct Probes {
    std::vector<std::unique_ptr<Probe>> all;
};

class RoutineTest : public Probes, public SceneFixture {
protected:
    Probe& probe() { return *all.emplace_back(std::make_unique<Probe>()); }
    Scheduler& scheduler() { return world.scheduler(); }
    void startTicker(SceneObject& o, Probe& p, double seconds, int count) {
        Routine r = Ticker(&world, &p, seconds, count);
        scheduler().start(std::move(r), o);
    }
    Starter& starter(SceneObject& o, Probe& p, double seconds, int count) {
        auto* s = o.addComponent<Starter>();
        s->probe = &p;
        s->seconds = seconds;
        s->count = count;
        return *s;
    }
};

TEST_F(RoutineTest, FirstStepRunsInTheCallThatMakesTheRoutine) {
    Probe& p = probe();
    Routine r = Ticker(&world, &p, 0, 1);
    EXPECT_EQ(p.frames, std::vector<long>{0});
    EXPECT_FALSE(r.done());
    scheduler().start(std::move(r), object("o"));
    EXPECT_EQ(scheduler().routineCount(), 1u);
}

TEST_F(RoutineTest, ZeroWaitEndsInTheNextFrameEvenWhenItBeganInThePass) {
    Probe& p = probe();
    starter(object("o"), p, 0, 3); // started by the frame handler of frame 1
    step(6);
    EXPECT_EQ(p.frames, (std::vector<long>{1, 2, 3, 4}));
    EXPECT_EQ(p.alive, 0);
    EXPECT_EQ(scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, WaitEndsInTheFrameWhoseTimeReachesIt) {
    Probe& before = probe();
    Probe& inFrame = probe();
    Probe& tenths = probe();
    SceneObject& o = object("o");
    startTicker(o, before, 1.0, 1);  // at time 0: due at 1 s, frame 60
    starter(o, inFrame, 1.0, 1);     // in frame 1 (1/60 s): due in frame 61
    startTicker(o, tenths, 0.1, 10); // ten waits of 6 frames, no drift
    step(59);
    EXPECT_EQ(before.frames.size(), 1u);
    step(1);
    EXPECT_EQ(before.frames, (std::vector<long>{0, 60}));
    step(1);
    EXPECT_EQ(inFrame.frames, (std::vector<long>{1, 61}));
    EXPECT_EQ(tenths.frames, (std::vector<long>{0, 6, 12, 18, 24, 30, 36, 42, 48, 54, 60}));
}

TEST_F(RoutineTest, EachWaitCountsFromTheStepThatBeganIt) {
    Probe& p = probe();
    Routine r = Nested(&world, &p);
    scheduler().start(std::move(r), object("o"));
    step(70);
    // 0.5 s, two frames, then 0.5 s from frame 32 (due at 62/60 s), two frames.
    EXPECT_EQ(p.frames, (std::vector<long>{30, 31, 32, 62, 63, 64}));
    EXPECT_EQ(scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, RoutineEndsWithoutAnotherStepWhenItsObjectIsDestroyed) {
    Probe& waiting = probe();
    Probe& self = probe();
    SceneObject& o = object("o");
    startTicker(o, waiting, 1.0, 1);
    Routine r = SelfDestruct(&world, Ref<SceneObject>(&o), &self);
    scheduler().start(std::move(r), o);
    EXPECT_EQ(waiting.alive + self.alive, 2);

    step(1); // the second routine destroys the object, the first is still waiting
    EXPECT_EQ(self.frames, std::vector<long>{1});
    step(1);
    EXPECT_EQ(self.frames, std::vector<long>{1});
    EXPECT_EQ(waiting.alive + self.alive, 0); // both frames freed in the next pass
    EXPECT_EQ(scheduler().routineCount(), 0u);
    run(2.0);
    EXPECT_EQ(waiting.frames, std::vector<long>{0});
}

TEST_F(RoutineTest, ChildOfADestroyedParentTakesItsRoutinesAlong) {
    Probe& p = probe();
    SceneObject& parent = object("parent");
    SceneObject& child = object("child", &parent);
    startTicker(child, p, 0, 5);
    world.destroy(parent);
    step(2);
    EXPECT_EQ(p.frames, std::vector<long>{0});
    EXPECT_EQ(p.alive, 0);
}

TEST_F(RoutineTest, RoutineStartedDuringThePassWaitsForTheNextPass) {
    Probe& child = probe();
    SceneObject& o = object("o");
    Routine r = Spawner(&world, &o, &child);
    scheduler().start(std::move(r), o);
    step(1);
    EXPECT_EQ(child.frames, std::vector<long>{1}); // its eager step, inside frame 1's pass
    step(1);
    EXPECT_EQ(child.frames, (std::vector<long>{1, 2}));
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithAWarning) {
    SceneObject& o = object("Thrower");
    scheduler().start(Thrower(true), o);
    scheduler().start(Thrower(false), o);
    EXPECT_EQ(scheduler().routineCount(), 1u);
    step(2);
    EXPECT_EQ(scheduler().routineCount(), 0u);
    auto logs = events("log");
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].fields["level"], "warning");
    EXPECT_EQ(logs[0].fields["message"], "routine on \"Thrower\" ended by an exception: bad first step");
    EXPECT_EQ(logs[1].fields["message"], "routine on \"Thrower\" ended by an exception: bad second step");
}

TEST_F(RoutineTest, StopRoutinesEndsEveryRoutineOfTheObjectOnly) {
    Probe& mine = probe();
    Probe& other = probe();
    Probe& self = probe();
    SceneObject& a = object("a");
    SceneObject& b = object("b");
    startTicker(a, mine, 0, 5);
    startTicker(b, other, 0, 5);
    scheduler().stopRoutines(a);
    EXPECT_EQ(mine.alive, 0);
    EXPECT_EQ(scheduler().routineCount(), 1u);

    Routine r = StopsItself(&world, &b, &self);
    scheduler().start(std::move(r), b);
    step(3);
    EXPECT_EQ(self.frames, std::vector<long>{1});
    EXPECT_EQ(other.frames, (std::vector<long>{0, 1})); // stopped after its step in frame 1
    EXPECT_EQ(self.alive + other.alive, 0);
    EXPECT_EQ(mine.frames, std::vector<long>{0});
}

TEST(RoutineSchedulerTest, DestroyingTheWorldFreesWaitingRoutines) {
    Probe p;
    {
        World w;
        SceneObject& o = w.createObject("o");
        Routine r = Ticker(&w, &p, 100, 1);
        w.scheduler().start(std::move(r), o);
        EXPECT_EQ(p.alive, 1);
    }
    EXPECT_EQ(p.alive, 0);
}

TEST(RoutineSchedulerTest, AnUnstartedRoutineFreesItsFrame) {
    Probe first, second;
    {
        Routine a = Idle(&first);
        Routine b = Idle(&second);
        a = std::move(b); // frees the routine that `a` held
        EXPECT_TRUE(b.done());
        EXPECT_EQ(first.alive, 0);
        EXPECT_EQ(second.alive, 1);
    }
    EXPECT_EQ(second.alive, 0);
}

} // namespace
} // namespace sf::test
