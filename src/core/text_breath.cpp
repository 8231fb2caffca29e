/*
 * Makes a text breathe with two yoyo tweens, one on its font material's outline width and one on
 * its transform's scale, sharing one duration and loop setting.
 */
#include "core/text_breath.h"

#include <stdexcept>
#include <string>

#include "platform/scene/game_object.h"
#include "platform/tween/tweens.h"

namespace Quorvel::Util::Tools::detail {
namespace {

constexpr std::string_view kOutlineWidth = "_OutlineWidth";
constexpr float kBreathSeconds = 1.0f;
constexpr float kBreathScale = 1.1f;

}  // namespace

void StartBreath(Platform::Component& text, std::shared_ptr<Platform::Material> font) {
  // Checked before either tween starts, so a text without a material throws with nothing left
  // running.
  if (!font)
    throw std::invalid_argument("Extend::TextBreath: the text on '" + text.gameObject().name() +
                                "' has no font material");
  // The element owns both tweens, so they end with it.
  Platform::Tweens::MaterialFloat(std::move(font), kOutlineWidth, 0.0f, kBreathSeconds, &text)
      .SetLoops(-1, Platform::LoopType::Yoyo);
  Platform::Tweens::Scale(text.transform(), kBreathScale, kBreathSeconds)
      .SetLoops(-1, Platform::LoopType::Yoyo);
}

}  // namespace Quorvel::Util::Tools::detail
