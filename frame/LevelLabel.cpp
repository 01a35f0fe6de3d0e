/*
 * Fills the stored level number into the object's text when the label is enabled; a level stored
 * while it is showing appears only at the next enable.
 */
#include "frame/LevelLabel.h"

#include "frame/Key.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"

namespace sf {

void LevelLabel::describe(Fields& f) {
    f.field("format", format);
}

void LevelLabel::onEnable() {
    if (Text* label = object().getComponent<Text>())
        label->text = fillIn(format, "level", std::to_string(world().store().getInt(Key::Level, 1)));
}

std::string fillIn(std::string format, const std::string& name, const std::string& value) {
    const std::string key = "{" + name + "}";
    // The search resumes behind the inserted value, so a value that itself contains the key cannot
    // loop forever.
    for (std::size_t at = 0; (at = format.find(key, at)) != std::string::npos; at += value.size())
        format.replace(at, key.size(), value);
    return format;
}

} // namespace sf
