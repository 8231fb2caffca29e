/*
 * Looks up the layout component anew on each call instead of keeping a pointer.
 */
#include "platform/gui/graphic.h"

#include "platform/gui/rect_transform.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

}  // namespace Quorvel::Platform
