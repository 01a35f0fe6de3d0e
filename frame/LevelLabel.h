// A label that names the level: its object's Text shows `format` with "{level}" replaced by
// the stored level number (1 when none is stored), each time it shows. The end panels say
// "Level 12 complete" with it, whatever level the scene is played as.
#pragma once

#include "platform/scene/Component.h"

#include <string>

namespace sf {

class LevelLabel : public Component {
public:
    void describe(Fields& f) override; // format
    void onEnable() override;
    std::string format = "Level {level}";
};

// `format` with every "{name}" replaced by `value`.
std::string fillIn(std::string format, const std::string& name, const std::string& value);

} // namespace sf
