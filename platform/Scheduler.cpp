// Placeholder until routines, delayed calls and tweens land.
#include "platform/Scheduler.h"

namespace sf {
struct Scheduler::RoutineEntry {};
struct Scheduler::DelayedCall {};
Scheduler::Scheduler(World& world) : world_(world) {}
Scheduler::~Scheduler() = default;
void Scheduler::runRoutines() {}
void Scheduler::runDelayedCalls() {}
void Scheduler::runTweens(double) {}
} // namespace sf
