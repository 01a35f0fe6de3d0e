// What the overlay says about the wallet besides its own label: beside the MoneyManager, it
// shows the stored amount in the wallet's label from the first frame (the wallet itself, on a
// first run, leaves the label's scene text until the amount first changes), and counts what
// this scene earned: every rise of the amount from one frame to the next, spending not taken
// off. Each object of `earnedLabels` (the end panels' lines) shows that count through
// `earnedFormat`, "{money}" standing for the amount in the wallet's format.
#pragma once

#include "platform/core/Handle.h"
#include "platform/scene/Component.h"

#include <string>
#include <vector>

namespace sf {

class MoneyManager;

class WalletHud : public Component {
public:
    void describe(Fields& f) override; // earnedLabels, earnedFormat
    void onSceneStart() override;
    void onFrame() override;
    // What this scene earned so far.
    float earned() const { return earned_; }

    std::vector<Ref<SceneObject>> earnedLabels;
    std::string earnedFormat = "+{money}";

private:
    void showEarned();
    Ref<MoneyManager> wallet_;
    float last_ = 0, earned_ = 0;
    bool shown_ = false;
};

} // namespace sf
