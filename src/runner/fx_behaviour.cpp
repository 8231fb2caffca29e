/*
 * Plays a chosen effect from a list, first giving its whole particle hierarchy one start colour
 * when a colour is passed; both overloads go through the same checked lookup.
 */
#include "runner/fx_behaviour.h"

#include <stdexcept>
#include <string>

#include "platform/scene/game_object.h"

namespace Quorvel::Behaviour {

using Platform::ParticleSystem;

ParticleSystem& FXBehaviour::EffectAt(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= FXs.size() || !FXs[index].get())
    throw std::out_of_range("FXBehaviour on '" + gameObject().name() + "' has no effect " +
                            std::to_string(index));
  return *FXs[static_cast<std::size_t>(index)].get();
}

void FXBehaviour::FX(int index, const glm::vec4& c) {
  ParticleSystem& fx = EffectAt(index);
  fx.gameObject().GetComponentsInChildren(systems_);
  for (ParticleSystem* system : systems_)
    system->SetStartColor({c.r, c.g, c.b, system->startColor().a});
  // Played after the tint, so the particles it emits start in the new colour.
  fx.Play();
}

void FXBehaviour::FX(int index) { EffectAt(index).Play(); }

}  // namespace Quorvel::Behaviour
