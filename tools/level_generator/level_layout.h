#pragma once
// What makes one level template: the road's course and what stands along it, in metres along
// the path. The builder turns it into the level's object tree.

#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace Quorvel::Tools {

// Which way the road leaves for the finale. The finale measures along world z or x: a road
// that ends heading -z lines the fly boards up along z, one that ends heading +x along x.
enum class FinishAxis { MinusZ, PlusX };

// Lanes across the road: -1 left, 0 centre, 1 right (looking along the path).
struct PickupRow {
  float at;
  int lane;
  bool more;      // an anchor of "Items/More" (the pickup that agrees with the way) or "Less"
  int count = 1;  // more than one: a group node holding `count` anchors one after another
  float spacing = 2.5f;
};

struct CoinRow {
  float at;
  int lane;
  int count;  // more than one: a group node
  float spacing = 1.8f;
};

enum class GateKind {
  Choose,     // the way-choosing pair
  PlusLeft,   // +10 on the left, -10 on the right
  PlusRight,  // the other way round
  PlusOnlyLeft,
  PlusOnlyRight,
};

struct GateGroup {
  float at;
  GateKind kind;
  bool flyOnLeft = true;  // Choose only: which side the fly gate stands on
};

struct LevelLayout {
  std::string name;
  // The flat course (y = 0). Its last two points must run along the finish axis; the builder
  // adds the launch ramp and pad after them.
  std::vector<glm::vec3> points;
  FinishAxis axis = FinishAxis::MinusZ;
  float rampLength = 14;
  float rampHeight = 8;  // the height the runner launches from
  float padLength = 6;

  // Fly finish: first board `flyGap` beyond the end of the path, boards `boardSpacing` apart
  // and touching, their base `flyDrop` + 3 below the launch height.
  float boardSpacing = 5;
  float flyGap = 6;
  float flyDrop = 8;
  // Swim finish: the boards stand `swimDistance` beyond the end of the path, stacked
  // `swimSpacing` apart downwards from just below the dive's depth.
  float swimDistance = 18;
  float swimSpacing = 1.8f;

  std::vector<PickupRow> pickups;
  std::vector<CoinRow> coins;
  std::vector<GateGroup> gates;  // the Choose group first
  float sceneryEvery = 14;
};

std::vector<LevelLayout> LevelTemplates();

}  // namespace Quorvel::Tools
