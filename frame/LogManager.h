// Reports the start, success and failure of each level to the analytics service, by
// listening to OnStart, OnSuccess and OnFail. Each level scene that reports holds one.
#pragma once

#include "frame/Singleton.h"

namespace sf {

class LogManager : public Singleton<LogManager> {
public:
    void onCreate() override; // subscribes LevelStarted, Success and Fail, in this order

private:
    void LevelStarted(); // sends the stored "Level", 0 when none is stored
    void Success();
    void Fail();
};

} // namespace sf
