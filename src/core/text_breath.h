#pragma once
// The breathing effect of the prompt texts: two endless back-and-forth tweens on a text
// element, its font material's "_OutlineWidth" from its current value to 0 and its scale to
// 1.1, each over 1 s. Nothing stops them; the scale tween dies with the element, the outline
// tween with the element too (it is its owner) while keeping the material alive.
//
// The text element is any component with a font material:
//     std::shared_ptr<Material> fontMaterial() const;

#include <concepts>
#include <memory>

#include "platform/render/material.h"
#include "platform/scene/component.h"

namespace Quorvel::Util::Tools {

template <class T>
concept TextElement = std::derived_from<T, Platform::Component> && requires(const T& text) {
  { text.fontMaterial() } -> std::convertible_to<std::shared_ptr<Platform::Material>>;
};

namespace detail {

// Starts both tweens; std::invalid_argument naming the object when `font` is empty.
void StartBreath(Platform::Component& text, std::shared_ptr<Platform::Material> font);

}  // namespace detail
}  // namespace Quorvel::Util::Tools
