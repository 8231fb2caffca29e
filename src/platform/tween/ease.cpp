/*
 * Exposes the inline easing curves without pulling tweeny into ease.h.
 */
#include "platform/tween/ease.h"

#include "platform/tween/ease_curve.h"

namespace Quorvel::Platform {

// An ease outside the enum returns p unchanged.
float Evaluate(Ease ease, float p) { return EaseCurve(ease, p); }

}  // namespace Quorvel::Platform
