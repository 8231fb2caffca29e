#pragma once
// LevelBehaviour: the runner's body follows its growth value. Every 50 points make a stage
// (-4..4); a stage change swaps groups of body parts, some parts grow with the fraction of the
// stage reached, small "Maos" pieces pop up at random while the value rises (fly direction),
// and in the swim direction the skin's "_ChangeOffset" follows the value.

#include <vector>

#include "platform/scene/component_registry.h"
#include "platform/scene/game_object.h"

namespace Quorvel::Behaviour {

class LevelBehaviour final : public Platform::Component {
  QUORVEL_COMPONENT(LevelBehaviour)

 public:
  using Object = Platform::Ref<Platform::GameObject>;
  using Group = std::vector<Object>;

  static constexpr float kGrowSeconds = 0.2f;
  static constexpr const char* kChangeOffset = "_ChangeOffset";

  Group Heads;
  Group Tui;
  Object Arms;
  Object Part;
  Object SwimHeads;
  Group SwimGrow2;
  Object SwimGrow3;
  Group SwimParts;
  Group FlyHeads;
  Group FlyTui;
  Group FlyPaws;
  Object FlyWings;
  Object FlyParts;
  Group Lins;
  Group Maos;
  std::vector<int> Indexs;
  int level = 0;
  int Progress = 0;

  // Stage of a growth value: truncated towards zero.
  static int StageOf(int progress);
  // (|progress| mod 50) / 50.
  static float StageFraction(int progress);

  void Init();
  void Transformation(int progress);
  void TransformationOnce(int tar);
  void TransformationMao(int progress);
  void TransformationLin(int progress);
  Platform::GameObject* GetMao();

  static void Grow(const Group& group, float value);
  static void Grow(const Object& object, float value);

  static void Transformation(const Group& froms, const Group& tos);
  static void Transformation(const Object& from, const Group& tos);
  static void Transformation(const Group& froms, const Object& to);
  static void Transformation(const Object& from, const Object& to);
  static void Transformation(const Object& go, bool active);

  void Fields(Platform::FieldVisitor& v) override {
    v("Heads", Heads);
    v("Tui", Tui);
    v("Arms", Arms);
    v("Part", Part);
    v("SwimHeads", SwimHeads);
    v("SwimGrow2", SwimGrow2);
    v("SwimGrow3", SwimGrow3);
    v("SwimParts", SwimParts);
    v("FlyHeads", FlyHeads);
    v("FlyTui", FlyTui);
    v("FlyPaws", FlyPaws);
    v("FlyWings", FlyWings);
    v("FlyParts", FlyParts);
    v("Lins", Lins);
    v("Maos", Maos);
  }

 protected:
  void OnCreate() override { Init(); }
};

}  // namespace Quorvel::Behaviour
