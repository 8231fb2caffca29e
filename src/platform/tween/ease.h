#pragma once
// Easing curves of tweens. Evaluate maps a linear progress 0..1 to the eased progress; OutBack
// overshoots past 1 before settling, so eased values may leave the start..end range.

namespace Quorvel::Platform {

enum class Ease {
  Linear,
  OutQuad,  // the default: a gentle ease-out
  InQuad,
  InOutQuad,
  OutCubic,
  InOutSine,
  OutBack,  // overshoots by about 10% and comes back
  InBack,
  OutBounce,
  OutElastic,
};

constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float progress);

}  // namespace Quorvel::Platform
