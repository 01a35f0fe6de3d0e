/*
 * Binds the scene fields of drawn elements; Image and Text call the base describe first, so the
 * shared fields precede their own.
 */
#include "platform/ui/Graphic.h"

#include "platform/scene/Fields.h"

namespace sf {

void Graphic::describe(Fields& f) {
    f.field("color", color);
    f.field("raycastTarget", raycastTarget);
}

void Image::describe(Fields& f) {
    Graphic::describe(f);
    f.field("sprite", sprite);
    f.field("fillAmount", fillAmount);
}

void Text::describe(Fields& f) {
    Graphic::describe(f);
    f.field("text", text);
}

} // namespace sf
