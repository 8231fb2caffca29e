#pragma once
// LevelManager: the level templates and the number of the level the player is on. The number
// is read from the store at creation (1 on a fresh install) and raised, saved and built on
// when a won level is left (message 9 NextLevel). Templates are reused in a cycle, and each is
// read from its prefab the first time it is asked for: a start reads only the level it opens on.

#include <cstddef>
#include <string>
#include <vector>

#include "core/message/msg.h"
#include "core/mono_singleton.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Manager {

class LevelManager final : public MonoSingleton<LevelManager> {
  QUORVEL_COMPONENT(LevelManager)

 public:
  // The level layouts in play order, as prefab asset paths; at least one.
  std::vector<std::string> Levels;

  // Counts from 1.
  int curLevel() const { return curLevel_; }

  // A stored level number as the game plays it: values below 1 (a damaged store) read as 1.
  static int ValidLevel(int stored);
  // The level after `level`; the largest level number stays where it is.
  static int NextLevel(int level);

  // The template of the level at `index` in Levels, read on first use (and kept by the asset
  // store); nullptr when its prefab is missing.
  const Platform::GameObject* Template(std::size_t index) const;
  // The template level number `level` is played on.
  const Platform::GameObject* TemplateOf(int level) const;

  void Fields(Platform::FieldVisitor& v) override { v("Levels", Levels); }

 protected:
  void OnCreate() override;

 private:
  void Completed(const Message::Msg& msg);

  int curLevel_ = 1;
};

}  // namespace Quorvel::Manager
