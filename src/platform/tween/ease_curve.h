#pragma once
// The easing curves themselves, inline so that stepping a tween does not call out for them.
// Evaluate (ease.h) is the same curve for callers outside the tween manager.

#include <tweeny/easing.h>

#include "platform/tween/ease.h"

namespace Quorvel::Platform {

inline float EaseCurve(Ease ease, float p) {
  using tweeny::easing;
  switch (ease) {
    case Ease::Linear:
      return easing::linear.run(p, 0.0f, 1.0f);
    case Ease::OutQuad:
      return easing::quadraticOut.run(p, 0.0f, 1.0f);
    case Ease::InQuad:
      return easing::quadraticIn.run(p, 0.0f, 1.0f);
    case Ease::InOutQuad:
      return easing::quadraticInOut.run(p, 0.0f, 1.0f);
    case Ease::OutCubic:
      return easing::cubicOut.run(p, 0.0f, 1.0f);
    case Ease::InOutSine:
      return easing::sinusoidalInOut.run(p, 0.0f, 1.0f);
    case Ease::OutBack:
      return easing::backOut.run(p, 0.0f, 1.0f);
    case Ease::InBack:
      return easing::backIn.run(p, 0.0f, 1.0f);
    case Ease::OutBounce:
      return easing::bounceOut.run(p, 0.0f, 1.0f);
    case Ease::OutElastic:
      return easing::elasticOut.run(p, 0.0f, 1.0f);
  }
  return p;
}

}  // namespace Quorvel::Platform
