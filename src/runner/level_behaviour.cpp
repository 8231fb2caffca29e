/*
 * Turns a growth value into the runner's visible shape by switching part groups on and off and
 * tweening scales and a material float. Transformation is the entry point: it runs the stage
 * swaps, the random pieces and the skin offset, then scales the gradual parts. These steps compare
 * the new value with level and Progress, remembered from earlier calls, so the result depends on
 * the path taken and not just on the current value. Init sets the state they start from.
 */
#include "runner/level_behaviour.h"

#include <algorithm>
#include <cstdlib>

#include "flow/config.h"
#include "platform/kernel/random.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tween/tweens.h"

namespace Quorvel::Behaviour {

using Data::Config;
using Platform::GameObject;

namespace {

void SetActive(const LevelBehaviour::Object& object, bool active) {
  if (GameObject* go = object.get()) go->SetActive(active);
}

void SetActive(const LevelBehaviour::Group& group, bool active) {
  for (const auto& object : group) SetActive(object, active);
}

}  // namespace

int LevelBehaviour::StageOf(int progress) { return progress / Config::ProgressSpace; }

// The sign is dropped, so both directions grow alike: with 50 points to a stage, 130 and -130 both
// give 30 / 50 = 0.6, and a value exactly on a stage gives 0.
float LevelBehaviour::StageFraction(int progress) {
  return static_cast<float>(std::abs(progress) % Config::ProgressSpace) /
         static_cast<float>(Config::ProgressSpace);
}

void LevelBehaviour::Init() {
  level = 0;
  Progress = 0;
  SetActive(Heads, true);
  SetActive(Tui, true);
  SetActive(Arms, true);
  SetActive(Part, true);

  SetActive(SwimHeads, false);
  Grow(SwimGrow2, 0);
  Grow(SwimGrow3, 0);
  SetActive(SwimParts, false);

  SetActive(FlyHeads, false);
  SetActive(FlyTui, false);
  SetActive(FlyPaws, false);
  Grow(FlyWings, 0);
  SetActive(FlyParts, false);

  // Hides every piece, listed or not, so the list can be emptied without leaving one visible.
  Grow(Maos, 0);
  Indexs.clear();
  Indexs.reserve(Maos.size());  // each piece is listed at most once
  TransformationLin(0);
}

void LevelBehaviour::Transformation(int progress) {
  const int tar = StageOf(progress);
  TransformationOnce(tar);
  TransformationMao(progress);
  TransformationLin(progress);
  const float f = StageFraction(progress);
  // The gradual parts test the stage of the previous call: they grow from the second value
  // inside their stage, and take the fraction at once when falling back from the next one.
  if (std::abs(tar) == 1 && (level == -1 || level == -2)) Grow(SwimGrow2, f);
  if (std::abs(tar) == 2) {
    if (level == -3 || level == -2) Grow(SwimGrow3, f);
    if (level == 2 || level == 3) Grow(FlyWings, f);
  }
  // Stored last, because the swaps and the growth above need the stage of the previous call.
  level = tar;
}

// Each branch handles one step between neighbouring stages. Going from 49 to 50 gives tar 1 while
// level is 0, so Heads and Tui give way to FlyHeads and FlyTui; dropping back to 49 swaps them
// again.
void LevelBehaviour::TransformationOnce(int tar) {
  if (tar == level) return;
  const int magnitude = std::abs(tar);
  if (tar == 0 && level == -1) {
    Transformation(SwimHeads, Heads);
  } else if (tar == 0 && level == 1) {
    Transformation(FlyHeads, Heads);
    Transformation(FlyTui, Tui);
  } else if (tar == -1 && level == 0) {
    Transformation(Heads, SwimHeads);
  } else if (tar == 1 && level == 0) {
    Transformation(Heads, FlyHeads);
    Transformation(Tui, FlyTui);
  } else if (magnitude == 1 && level == 2) {
    Transformation(FlyPaws, Arms);
  } else if (magnitude == 2 && level == -1) {
    // Completes a part that gradual growth may have left at a fraction such as 0.9, since stage 2
    // no longer updates it.
    Grow(SwimGrow2, 1);
  } else if (magnitude == 2 && level == 1) {
    Transformation(Arms, FlyPaws);
  } else if (magnitude == 3 && level == -2) {
    Grow(SwimGrow3, 1);
  } else if (magnitude == 3 && level == 2) {
    Grow(FlyWings, 1);
  } else if (magnitude == 4 && level == -3) {
    Transformation(Tui, SwimParts);
    Transformation(Arms, SwimParts);
    Transformation(Part, SwimParts);
  } else if (magnitude == 4 && level == 3) {
    Transformation(Part, FlyParts);
  }
}

// A rise makes three tries at showing a new piece; otherwise the last two listed are taken back.
// With five in Indexs, keep is 3, so entries 3 and 4 go.
void LevelBehaviour::TransformationMao(int progress) {
  if (progress < 0) return;
  if (progress > Progress) {
    for (int i = 0; i < 3; ++i)
      if (GameObject* m = GetMao()) Grow(Object(m), 1);
  } else if (!Indexs.empty()) {
    const std::size_t keep = Indexs.size() >= 2 ? Indexs.size() - 2 : 0;
    for (std::size_t i = keep; i < Indexs.size(); ++i)
      Grow(Maos.at(static_cast<std::size_t>(Indexs[i])), 0);
    Indexs.resize(keep);
  }
  Progress = progress;
}

// Zero passes along with the negatives, so a return to 0 resets the offset; at -TotalProgress it
// reaches 1.
void LevelBehaviour::TransformationLin(int progress) {
  if (progress > 0) return;
  const float offset = static_cast<float>(-progress) / static_cast<float>(Config::TotalProgress);
  for (const auto& lin : Lins) {
    GameObject* go = lin.get();
    if (!go) continue;
    auto* skin = go->GetComponent<Platform::SkinnedMeshRenderer>();
    if (!skin || !skin->sharedMaterial()) continue;
    Platform::Tweens::MaterialFloat(skin->sharedMaterial(), kChangeOffset, offset, kGrowSeconds);
  }
}

// Draws once and does not retry, so a piece already listed yields null and fewer appear as the
// list fills. k indexes Maos, so Range must exclude its upper bound.
GameObject* LevelBehaviour::GetMao() {
  if (Maos.empty()) return nullptr;
  const int k = Platform::Random::Range(0, static_cast<int>(Maos.size()));
  if (std::find(Indexs.begin(), Indexs.end(), k) != Indexs.end()) return nullptr;
  Indexs.push_back(k);
  return Maos[static_cast<std::size_t>(k)].get();
}

void LevelBehaviour::Grow(const Group& group, float value) {
  for (const auto& object : group) Grow(object, value);
}

// Zero switches the object off at once; any other value switches it on and eases its scale there.
void LevelBehaviour::Grow(const Object& object, float value) {
  GameObject* go = object.get();
  if (!go) return;
  go->SetActive(value != 0);
  Platform::Tweens::Scale(go->transform(), value, kGrowSeconds);
}

void LevelBehaviour::Transformation(const Group& froms, const Group& tos) {
  SetActive(froms, false);
  SetActive(tos, true);
}

void LevelBehaviour::Transformation(const Object& from, const Group& tos) {
  SetActive(from, false);
  SetActive(tos, true);
}

void LevelBehaviour::Transformation(const Group& froms, const Object& to) {
  SetActive(froms, false);
  SetActive(to, true);
}

void LevelBehaviour::Transformation(const Object& from, const Object& to) {
  SetActive(from, false);
  SetActive(to, true);
}

void LevelBehaviour::Transformation(const Object& go, bool active) { SetActive(go, active); }

}  // namespace Quorvel::Behaviour
