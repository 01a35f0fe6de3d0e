/*
 * Works from two sides: observe takes in trace events and keeps the state of the current level,
 * and beforeFrame reads that state to decide what to do next. A scene event drops the player, and
 * a later frame that is free to act makes the new one. A level's start event sets the baselines,
 * and its end event has endLevel turn them into the readable line and the trace record. The time
 * limits are measured in world.time(), the clock that also gives a level its length.
 */
#include "app/Autoplay.h"

#include "app/Components.h"
#include "frame/Key.h"
#include "platform/scene/World.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sf {

// Needs pointer_ to exist, which beforeFrame sees to before it calls this. False means that
// nothing was found at the path and no tap was made, so the caller can go on to its next choice.
bool Autoplayer::clickIfActive(World& world, const char* path) {
    SceneObject* o = world.find(path);
    if (!o) return false;
    pointer_->tap(UiSystem::centerOf(*o));
    return true;
}

void Autoplayer::endLevel(World& world, bool won) {
    inLevel_ = false;
    const double seconds = world.time() - levelStart_;
    const int levelNumber = std::max(1, world.store().getInt(Key::Level, 1));
    char seconds_[32];
    std::snprintf(seconds_, sizeof seconds_, "%.1f s", seconds);
    const std::string detail = player_ ? player_->describe(seconds) : std::string(seconds_);
    char line[512];
    std::snprintf(line, sizeof line, "level %d %s: scene %d \"%s\", %s, money %.0f", levelNumber,
                  won ? "won" : "lost", sceneIndex_, sceneName_.c_str(), detail.c_str(),
                  world.store().getFloat(Key::Money));
    Json fields = {{"line", line}, {"level", levelNumber}, {"won", won}, {"scene", sceneIndex_}};
    const Json own = player_ ? player_->fields(seconds) : Json{{"seconds", std::round(seconds * 10) / 10}};
    // The player's fields replace common ones of the same name. Money, inputs and spent are set
    // after this loop, so for those the values counted here win.
    for (const auto& [key, value] : own.items())
        fields[key] = value;
    fields["money"] = std::round(world.store().getFloat(Key::Money));
    // Every kind's hand and wallet: the player's own "earned" where it counts one.
    fields["inputs"] = pointer_ ? pointer_->inputs() - inputsAtStart_ : 0;
    if (!fields.contains("earned")) fields["earned"] = std::round(moneyUp_);
    fields["spent"] = std::round(moneyDown_);
    world.trace().emit("level_done", std::move(fields));
    if (onLine) onLine(line);
}

void Autoplayer::giveUp(World& world, bool idle) {
    // What the time went on: a level played on, lost levels retried, or nothing started.
    std::string what = lostSinceWin_ == 1 ? "1 level lost" : std::to_string(lostSinceWin_) + " levels lost";
    // Within a level, earlier losses become an addition: with 2 lost the text reads "the level
    // still being played, 2 levels lost before".
    if (inLevel_)
        what = "the level still being played" + (lostSinceWin_ ? ", " + what + " before" : std::string());
    else if (lostSinceWin_ == 0)
        what = "no level started";
    else if (idle)
        what += ", and none started again";
    const double limit = idle ? std::min(settings_.idleSecondsLimit, settings_.levelSecondsLimit)
                              : settings_.levelSecondsLimit;
    char why[512];
    std::snprintf(why, sizeof why, "gave up after %.0f s of game time %s (scene %d \"%s\": %s)", limit,
                  idle ? "out of a level" : "without a win", sceneIndex_, sceneName_.c_str(), what.c_str());
    gaveUpWhy_ = why;
    // The reason is already composed, as endLevel clears the inLevel_ it depends on. A level still
    // open is recorded as lost, so its figures reach the trace too.
    if (inLevel_) endLevel(world, false);
    world.log().warning(std::string("autoplay: ") + why);
    gaveUp_ = true;
}

void Autoplayer::observe(World& world, const TraceEvent& e) {
    // A level cut off by a scene change is dropped here without a "level_done" record.
    if (e.event == "scene") {
        sceneIndex_ = e.fields["index"].get<int>();
        sceneName_ = e.fields["name"].get<std::string>();
        inLevel_ = false;
        outSince_ = world.time();
        panelSeen_ = -1;
        player_.reset();
        playerDue_ = true;
        return;
    }
    if (player_) player_->observe(world, e);
    // Rises and falls are summed apart: stored money going 100, 150, 120 adds 50 to moneyUp_ and
    // 30 to moneyDown_, where the net change would show just 20.
    if (inLevel_ && e.event == "setting" && e.fields["key"] == Key::Money) {
        const float now = e.fields["value"].get<float>();
        (now > money_ ? moneyUp_ : moneyDown_) += std::abs(now - money_);
        money_ = now;
    }
    if (e.event == "analytics" && e.fields["name"] == "level_started") {
        inLevel_ = true;
        levelStart_ = world.time();
        inputsAtStart_ = pointer_ ? pointer_->inputs() : 0;
        money_ = world.store().getFloat(Key::Money);
        moneyUp_ = moneyDown_ = 0;
        if (player_) player_->levelStarted(world);
    } else if (e.event == "analytics" &&
               (e.fields["name"] == "level_completed" || e.fields["name"] == "level_failed")) {
        if (!inLevel_) return; // a second raise of the same ending
        const bool won = e.fields["name"] == "level_completed";
        // Comes before endLevel, which asks the player for its description and fields.
        if (player_) player_->levelEnded(world);
        endLevel(world, won);
        outSince_ = world.time();
        lostSinceWin_ = won ? 0 : lostSinceWin_ + 1;
        if (won) lastWin_ = world.time();
        // Losses leave won_ as it is: with levels at 3, a win, a loss and two more wins finish the
        // run at the fourth ending.
        if (won && ++won_ >= settings_.levels) finished_ = true;
        if (!won && settings_.noInput) gaveUp_ = true;
    }
}

void Autoplayer::beforeFrame(World& world) {
    if (!pointer_) pointer_.emplace(world);
    if (pointer_->beforeFrame()) { // a tap lifting, or its idle frames after
        waitFrames_ = 0;
        return;
    }
    // Tested after the pointer has had its turn, so a tap still held when the run ends gets
    // lifted.
    if (finished_ || gaveUp_) return;
    if (waitFrames_ > 0) {
        --waitFrames_;
        return;
    }
    if (lastWin_ < 0) lastWin_ = world.time();
    const bool idle = !inLevel_ && world.time() - outSince_ >
                                       std::min(settings_.idleSecondsLimit, settings_.levelSecondsLimit);
    if (idle || world.time() - lastWin_ > settings_.levelSecondsLimit) {
        giveUp(world, idle);
        return;
    }
    if (playerDue_) { // the scene's objects exist by now
        player_ = gamePlayers().playerFor(world);
        playerDue_ = false;
    }
    static const std::pair<const char*, const char*> endings[] = {
        {"Canvas/FullscreenSuccess", "Canvas/FullscreenSuccess/ContinueButton"},
        {"Canvas/FullscreenFail", "Canvas/FullscreenFail/RetryButton"}};
    for (const auto& [panel, button] : endings) {
        if (!world.find(panel)) continue;
        if (panelSeen_ < 0) panelSeen_ = world.time();
        if (world.time() - panelSeen_ < 0.5) return; // a player looks at the panel first
        // Starting over gives a panel that is still up after the tap another half second before
        // the next one.
        panelSeen_ = -1;
        clickIfActive(world, button);
        return;
    }
    if (clickIfActive(world, "Canvas/FullscreenButton")) return;
    // The player's answer is the number of frames to leave it alone: after a 2, two free frames
    // count down and the third asks again.
    if (player_ && !settings_.noInput) waitFrames_ = player_->play(world, *pointer_);
}

} // namespace sf
