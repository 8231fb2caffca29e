#include "level_builder.h"

#include <cmath>
#include <stdexcept>

#include "flow/config.h"
#include "platform/path/spline_path.h"
#include "platform/scene/euler.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "textures.h"

namespace Quorvel::Tools {
namespace {

using Platform::SplinePath;

// The runner's origin rides 0.9 above its feet (its render child sits at -0.9), so the road
// and everything standing on it are 0.9 below the path.
constexpr float kFeet = -0.9f;
constexpr int kBoards = 10;

// How far things reach, from the prefabs: the runner's trigger box (Runner/Runner) is 1.0
// wide and deep, coins (World/Coin) have a radius of 0.5, pickups (World/ItemFly, ItemSwim)
// 0.7, and gates (World/Gate, ChooseFly, ChooseSwim) are 2.0 wide and 0.4 deep.
constexpr float kRunnerHalf = 0.5f;
constexpr float kCoinRadius = 0.5f;
constexpr float kPickupRadius = 0.7f;
constexpr float kGateHalfWidth = 1.0f;
constexpr float kGateHalfDepth = 0.2f;
// Room to spare at the start and between a runner that does not steer and the side lanes.
constexpr float kClearance = 0.2f;
// Side lanes and side gates stand just out of reach of a runner in the middle of the road, so
// that it takes a steer to meet them and no pair of them is met at once.
constexpr float kLaneWidth = kRunnerHalf + kPickupRadius + kClearance;
constexpr float kGateOffset = kRunnerHalf + kGateHalfWidth + kClearance;

Json V(const glm::vec3& v) { return Vec(v.x, v.y, v.z); }

float YawOf(const glm::vec3& forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }
glm::vec3 RightOf(const glm::vec3& forward) { return {forward.z, 0.0f, -forward.x}; }

struct Pose {
  glm::vec3 position;
  glm::vec3 forward;  // level, unit
  glm::vec3 right;
  float yaw;
};

// The level's course: the engine's own spline, so what is placed here is where the follower
// will carry the runner.
class Course {
 public:
  explicit Course(std::vector<glm::vec3> points) {
    path_ = &scene_.CreateObject("Path").AddComponent<SplinePath>();
    path_->SetPoints(std::move(points));
    length_ = path_->length();
  }
  float length() const { return length_; }
  const std::vector<glm::vec3>& points() const { return path_->points(); }

  Pose At(float metres) const {
    const float t = std::clamp(metres / length_, 0.0f, 1.0f);
    Pose p;
    p.position = path_->GetPosition(t);
    glm::vec3 f = path_->GetTangent(t);
    f.y = 0;
    p.forward = glm::normalize(f);
    p.right = RightOf(p.forward);
    p.yaw = YawOf(p.forward);
    return p;
  }
  // Distance along the path of the sample nearest to `point`.
  float DistanceTo(const glm::vec3& point) const {
    constexpr int kSteps = 4000;
    float best = 0, bestD = std::numeric_limits<float>::max();
    for (int i = 0; i <= kSteps; ++i) {
      const float t = static_cast<float>(i) / kSteps;
      const float d = glm::distance(path_->GetPosition(t), point);
      if (d < bestD) bestD = d, best = t;
    }
    return best * length_;
  }

 private:
  Platform::Scene scene_{false};
  SplinePath* path_ = nullptr;
  float length_ = 0;
};

Json Transform(const glm::vec3& position, const glm::vec3& rotation = glm::vec3(0),
               const glm::vec3& scale = glm::vec3(1)) {
  Json t;
  t["position"] = V(position);
  if (rotation != glm::vec3(0)) t["rotation"] = V(rotation);
  if (scale != glm::vec3(1)) t["scale"] = V(scale);
  return t;
}

Json Object(const std::string& name, const glm::vec3& position) {
  Json o;
  o["name"] = name;
  o["transform"] = Transform(position);
  return o;
}

Json Mesh(const std::string& kind, const std::string& material) {
  return {{"type", "MeshRenderer"}, {"mesh", kind}, {"material", material}};
}

// A board's mesh: the model's board for the finale's way and axis, drawn in the board's unit
// box (its collider keeps its own size, and nothing measures a board through its mesh).
std::string BoardMesh(bool fly, FinishAxis axis) {
  return std::string("Models/World#Boards/") + (fly ? "Fly" : "Swim") +
         (axis == FinishAxis::MinusZ ? "Z" : "X");
}

// A board's multiplier ("x4") as text on its label's face, kept within the face's width.
Json BoardText(int multiplier) {
  return {{"type", "TextMesh"},
          {"text", "x" + std::to_string(multiplier)},
          {"size", Round(0.72f)},
          {"maxWidth", Round(0.96f)},
          {"material", kBoardTextMaterial}};
}

// A child of a non-uniformly scaled parent that keeps its own world size: each of its axes is
// divided by the parent's scale along the world axis it turns onto.
Json CounterScaled(const std::string& name, const glm::vec3& worldOffset, const glm::vec3& rotation,
                   const glm::vec3& worldSize, const glm::vec3& parentScale) {
  const glm::quat q = Platform::EulerToQuat(rotation);
  glm::vec3 scale;
  for (int axis = 0; axis < 3; ++axis) {
    glm::vec3 e(0);
    e[axis] = 1;
    const glm::vec3 w = glm::abs(q * e);
    const int onto = w.x > w.y ? (w.x > w.z ? 0 : 2) : (w.y > w.z ? 1 : 2);
    scale[axis] = worldSize[axis] / parentScale[onto];
  }
  Json o;
  o["name"] = name;
  o["transform"] = Transform(worldOffset / parentScale, rotation, scale);
  return o;
}

// World-axis dimensions of a box given along the finish axis, across it and upwards.
glm::vec3 AxisBox(FinishAxis axis, float along, float across, float up) {
  return axis == FinishAxis::MinusZ ? glm::vec3(across, up, along) : glm::vec3(along, up, across);
}

Json Particles(const std::string& name, const glm::vec3& position, const glm::vec4& colour,
               int burst, float speed, float gravity, float size, float lifetime) {
  Json o = Object(name, position);
  o["components"] = Json::array({{{"type", "ParticleSystem"},
                                  {"startColor", Json::array({Round(colour.r), Round(colour.g),
                                                              Round(colour.b), Round(colour.a)})},
                                  {"burstCount", burst},
                                  {"maxParticles", burst * 2},
                                  {"startLifetime", Round(lifetime)},
                                  {"startSpeed", Round(speed)},
                                  {"startSize", Round(size)},
                                  {"gravityModifier", Round(gravity)},
                                  {"spreadAngle", 60}}});
  return o;
}

class LevelBuilder {
 public:
  explicit LevelBuilder(const LevelLayout& layout)
      : layout_(layout), course_(CoursePoints(layout)) {
    rampStart_ = course_.DistanceTo(layout.points.back());
    end_ = course_.At(course_.length());
    finishForward_ = layout.axis == FinishAxis::MinusZ ? glm::vec3(0, 0, -1) : glm::vec3(1, 0, 0);
    finishRight_ = RightOf(finishForward_);
    judge_ = rampStart_ - 8.0f;
    Check();
  }

  Json Build() {
    Json root;
    root["name"] = layout_.name;
    Json points = Json::array();
    for (const glm::vec3& p : course_.points()) points.push_back(V(p));
    root["components"] = Json::array({{{"type", "SceneBehaviour"},
                                       {"JudgePosition", Round(judge_ / course_.length())},
                                       {"SkyBXFX", {{"path", "FlyGO/BXFX"}}},
                                       {"SwimBXFX", {{"path", "SwimGO/BXFX"}}}},
                                      {{"type", "SplinePath"}, {"points", points}}});
    root["children"] =
        Json::array({Road(), Items(), Doors(), FlyFinish(), SwimFinish(), FinishDoor(), Scenery()});
    return root;
  }

 private:
  static std::vector<glm::vec3> CoursePoints(const LevelLayout& layout) {
    if (layout.points.size() < 2)
      throw std::invalid_argument("level " + layout.name + ": the course needs two points");
    std::vector<glm::vec3> points = layout.points;
    const glm::vec3 last = points.back();
    const glm::vec3 f =
        layout.axis == FinishAxis::MinusZ ? glm::vec3(0, 0, -1) : glm::vec3(1, 0, 0);
    const float h = layout.rampHeight, r = layout.rampLength, pad = layout.padLength;
    // A ramp that eases up and a level pad, so the launch starts level along the axis.
    points.push_back(last + f * (r * 0.5f) + glm::vec3(0, h * 0.5f, 0));
    points.push_back(last + f * r + glm::vec3(0, h, 0));
    points.push_back(last + f * (r + pad * 0.5f) + glm::vec3(0, h, 0));
    points.push_back(last + f * (r + pad) + glm::vec3(0, h, 0));
    return points;
  }

  void Check() const {
    const glm::vec3 d = layout_.points.back() - layout_.points[layout_.points.size() - 2];
    if (glm::length(glm::normalize(d) - finishForward_) > 1e-3f)
      throw std::invalid_argument("level " + layout_.name +
                                  ": the course must end running along its finish axis");
    // The runner waits at its start until the run begins: whatever it touches there, or
    // whatever stands behind it, is lost.
    const float start = Data::Config::StartPosition * course_.length() + kRunnerHalf + kClearance;
    auto before = [&](float at, float reach, const char* what) {
      if (at - reach < start)
        throw std::invalid_argument("level " + layout_.name + ": " + what + " at " +
                                    std::to_string(at) +
                                    " m is behind the runner's start or within its reach (it "
                                    "may stand from " +
                                    std::to_string(start + reach) + " m on)");
      if (at > judge_ - 2.0f)
        throw std::invalid_argument("level " + layout_.name + ": " + what + " at " +
                                    std::to_string(at) + " m is off the course before the judge");
    };
    for (const PickupRow& p : layout_.pickups) {
      before(p.at, kPickupRadius, "a pickup");
      before(p.at + p.spacing * static_cast<float>(p.count - 1), kPickupRadius, "a pickup");
    }
    for (const CoinRow& c : layout_.coins) {
      before(c.at, kCoinRadius, "a coin");
      before(c.at + c.spacing * static_cast<float>(c.count - 1), kCoinRadius, "a coin");
    }
    for (const GateGroup& g : layout_.gates) before(g.at, kGateHalfDepth, "a gate");
    if (layout_.gates.empty() || layout_.gates.front().kind != GateKind::Choose)
      throw std::invalid_argument("level " + layout_.name + ": the way-choosing gates come first");
    for (std::size_t i = 1; i < layout_.gates.size(); ++i)
      if (layout_.gates[i].kind == GateKind::Choose)
        throw std::invalid_argument("level " + layout_.name + ": one way-choosing group only");
  }

  glm::vec3 OnRoad(float at, int lane) const {
    const Pose p = course_.At(at);
    return p.position + p.right * (kLaneWidth * static_cast<float>(lane));
  }

  Json Road() const {
    Json points = Json::array();
    const int steps = static_cast<int>(std::ceil(course_.length()));
    for (int i = 0; i <= steps; ++i)
      points.push_back(V(course_.At(course_.length() * static_cast<float>(i) / steps).position));
    Json road = Object("Road", glm::vec3(0, kFeet, 0));
    road["components"] = Json::array(
        {Mesh("Road", "Materials/Road"),
         {{"type", "RoadStrip"}, {"points", points}, {"width", 4.4}, {"metresPerTile", 4}}});
    return road;
  }

  // An anchor, or a group node holding `count` anchors one after another along the road.
  Json Anchors(const std::string& name, float at, int lane, int count, float spacing) const {
    if (count <= 1) return Object(name, OnRoad(at, lane));
    const glm::vec3 first = OnRoad(at, lane);
    Json group = Object(name, first);
    Json children = Json::array();
    for (int i = 0; i < count; ++i)
      children.push_back(
          Object(name + "_" + std::to_string(i + 1), OnRoad(at + spacing * i, lane) - first));
    group["children"] = children;
    return group;
  }

  Json Items() const {
    Json more = Json::array(), less = Json::array(), coin = Json::array();
    for (const PickupRow& p : layout_.pickups) {
      Json& list = p.more ? more : less;
      const std::string name =
          std::string(p.more ? "More" : "Less") + std::to_string(list.size() + 1);
      list.push_back(Anchors(name, p.at, p.lane, p.count, p.spacing));
    }
    for (const CoinRow& c : layout_.coins)
      coin.push_back(
          Anchors("Coin" + std::to_string(coin.size() + 1), c.at, c.lane, c.count, c.spacing));
    Json items = Object("Items", glm::vec3(0));
    items["children"] =
        Json::array({Container("More", more), Container("Less", less), Container("Coin", coin)});
    return items;
  }
  static Json Container(const std::string& name, Json children) {
    Json o = Object(name, glm::vec3(0));
    o["children"] = std::move(children);
    return o;
  }

  Json Doors() const {
    Json groups = Json::array();
    int n = 0;
    for (const GateGroup& g : layout_.gates) {
      const Pose p = course_.At(g.at);
      Json group;
      group["name"] =
          g.kind == GateKind::Choose ? std::string("Choose") : "Gates" + std::to_string(++n);
      group["transform"] = Transform(p.position + glm::vec3(0, kFeet, 0), glm::vec3(0, p.yaw, 0));
      auto gate = [](const char* prefab, const char* name, float x, int point) {
        Json o;
        o["prefab"] = prefab;
        o["name"] = name;
        o["transform"] = Transform(glm::vec3(x, 0, 0));
        if (point != 0)
          o["overrides"] =
              Json::array({{{"path", ""}, {"type", "ObjectBehaviour"}, {"point", point}}});
        return o;
      };
      Json gates = Json::array();
      switch (g.kind) {
        case GateKind::Choose: {
          const float fly = g.flyOnLeft ? -kGateOffset : kGateOffset;
          gates.push_back(gate("World/ChooseFly", "Fly", fly, 0));
          gates.push_back(gate("World/ChooseSwim", "Swim", -fly, 0));
          break;
        }
        case GateKind::PlusLeft:
        case GateKind::PlusRight: {
          const float plus = g.kind == GateKind::PlusLeft ? -kGateOffset : kGateOffset;
          gates.push_back(gate("World/Gate", "Plus", plus, 0));
          gates.push_back(gate("World/Gate", "Minus", -plus, -10));
          break;
        }
        case GateKind::PlusOnlyLeft:
        case GateKind::PlusOnlyRight:
          gates.push_back(gate("World/Gate", "Plus",
                               g.kind == GateKind::PlusOnlyLeft ? -kGateOffset : kGateOffset, 0));
          break;
      }
      group["children"] = gates;
      groups.push_back(group);
    }
    return Container("Doors", groups);
  }

  glm::vec3 Beyond(float along, float across, float y) const {
    glm::vec3 p = end_.position + finishForward_ * along + finishRight_ * across;
    p.y = y;
    return p;
  }

  // Boards touching one another under the flight, their base 3 + flyDrop below the launch:
  // the flight ends 3 above the base, the gravity ray (4 long) finds a board from wherever
  // the runner is over the row, and the fall lands it about where the hold aimed.
  Json FlyFinish() const {
    const float h = end_.position.y, s = layout_.boardSpacing;
    const float bottom = h - 3.0f - layout_.flyDrop;
    const float rowMiddle = layout_.flyGap + s * (kBoards - 1) * 0.5f;
    const float rowLength = s * kBoards + 1.0f;

    const glm::vec3 baseScale = AxisBox(layout_.axis, rowLength, 8.0f, 0.2f);
    Json base = Object("Base", Beyond(rowMiddle, 0, bottom + 0.1f));
    base["transform"]["scale"] = V(baseScale);
    Json baseMesh;
    baseMesh["name"] = "Mesh";
    baseMesh["components"] = Json::array({Mesh("Cube", "Materials/Cloud")});
    base["children"] = Json::array({baseMesh});

    Json row = Container(
        "FlyMul",
        Json::array({FinishArch(Beyond(rowMiddle + rowLength * 0.5f, 0, bottom + 0.2f))}));
    for (int m = 1; m <= kBoards; ++m) {
      const glm::vec3 scale = AxisBox(layout_.axis, s - 0.02f, 7.0f, 0.2f);
      Json board =
          Object(std::to_string(m), Beyond(layout_.flyGap + s * (m - 1), 0, bottom + 0.3f));
      board["transform"]["scale"] = V(scale);
      board["components"] =
          Json::array({Mesh(BoardMesh(true, layout_.axis), BoardBodyMaterial(true, m)),
                       {{"type", "BoxCollider"}}});
      Json label =
          CounterScaled("Label", glm::vec3(0, 0.11f, 0), glm::vec3(90, YawOf(finishForward_), 0),
                        glm::vec3(3, 3, 1), scale);
      label["components"] = Json::array({BoardText(m)});
      board["children"] = Json::array({label});
      row["children"].push_back(board);
    }

    const glm::vec3 top = Beyond(layout_.flyGap + s * (kBoards - 1), 0, bottom + 1.5f);
    Json fx = Particles("BXFX", top, {1.0f, 0.85f, 0.2f, 1}, 80, 9, 0.6f, 0.3f, 1.6f);
    fx["children"] = Json::array(
        {Particles("Confetti", glm::vec3(0), {1.0f, 0.4f, 0.7f, 1}, 60, 7, 0.4f, 0.25f, 2.0f),
         Particles("Sparks", glm::vec3(0), {0.5f, 0.9f, 1.0f, 1}, 40, 12, 0.2f, 0.15f, 1.0f)});

    Json fly;
    fly["name"] = "FlyGO";
    fly["active"] = false;
    fly["transform"] = Transform(glm::vec3(0));
    fly["children"] = Json::array({base, row, fx});
    return fly;
  }

  // A finishing arch past the last board, turned to stand across the row: decoration only,
  // nothing to touch.
  Json FinishArch(const glm::vec3& at) const {
    Json arch = Object("Frame", at);
    arch["transform"] = Transform(at, glm::vec3(0, YawOf(finishForward_), 0));
    Json parts = Json::array();
    for (float x : {-3.5f, 3.5f}) {
      Json post = Object(x < 0 ? "PostL" : "PostR", glm::vec3(x, 2.0f, 0));
      post["transform"]["scale"] = V(glm::vec3(0.4f, 2.0f, 0.4f));
      post["components"] = Json::array({Mesh("Models/World#Arch/Post", "Materials/Gold")});
      parts.push_back(post);
    }
    Json banner = Object("Banner", glm::vec3(0, 4.2f, 0));
    banner["transform"]["scale"] = V(glm::vec3(7.4f, 0.6f, 0.3f));
    banner["components"] = Json::array({Mesh("Models/World#Arch/Banner", "Materials/Gold")});
    parts.push_back(banner);
    arch["children"] = parts;
    return arch;
  }

  // The dive sinks the runner 12 below the pad; the swim then runs `swimDistance` along the
  // axis and ends level with the aimed board. The boards stand at the runner's right, their
  // face 1.5 from the path so a runner anywhere but the far left of the road is within the
  // 2.5 that the swim ray needs; they start just short of the swim's end, so the board met
  // first is the one the runner is level with.
  Json SwimFinish() const {
    const float h = end_.position.y, v = layout_.swimSpacing, d = layout_.swimDistance;
    const float first = h - 14.0f;
    const float deepest = first - v * (kBoards - 1);

    Json base;
    if (layout_.axis == FinishAxis::MinusZ) {
      // A seabed under the swim whose far edge lies 3 beyond its end.
      base = Object("Base", Beyond(d * 0.5f, 0, deepest - v * 0.5f - 1.5f));
      base["transform"]["scale"] = V(AxisBox(layout_.axis, d + 6.0f, 12.0f, 1.0f));
    } else {
      // A reef wall whose near face is 3 beyond the swim's end.
      const float top = -1.8f, bottom = deepest - 2.0f;
      base = Object("Base", Beyond(d + 4.0f, 0, (top + bottom) * 0.5f));
      base["transform"]["scale"] = V(AxisBox(layout_.axis, 2.0f, 12.0f, top - bottom));
    }
    Json baseMesh;
    baseMesh["name"] = "Mesh";
    baseMesh["components"] = Json::array({Mesh("Cube", "Materials/Sand")});
    base["children"] = Json::array({baseMesh});

    Json pole = Object("Pole", Beyond(d + 0.5f, 3.6f, (first + deepest) * 0.5f));
    pole["transform"]["scale"] = V(glm::vec3(0.5f, (first - deepest) * 0.5f + v, 0.5f));
    pole["components"] = Json::array({Mesh("Cylinder", "Materials/Coral")});
    Json row = Container("SwimMul", Json::array({pole}));
    const float labelYaw = YawOf(finishRight_);
    for (int m = 1; m <= kBoards; ++m) {
      const glm::vec3 scale = AxisBox(layout_.axis, 2.0f, 1.2f, v - 0.1f);
      Json board = Object(std::to_string(m), Beyond(d + 0.5f, 2.1f, first - v * (m - 1)));
      board["transform"]["scale"] = V(scale);
      board["components"] =
          Json::array({Mesh(BoardMesh(false, layout_.axis), BoardBodyMaterial(false, m)),
                       {{"type", "BoxCollider"}}});
      Json label = CounterScaled("Label", -finishRight_ * 0.61f, glm::vec3(0, labelYaw, 0),
                                 glm::vec3(1.4f, 1.4f, 1), scale);
      label["components"] = Json::array({BoardText(m)});
      board["children"] = Json::array({label});
      row["children"].push_back(board);
    }

    Json fx = Particles("BXFX", Beyond(d + 0.5f, 0, first + 1.0f), {0.7f, 0.95f, 1.0f, 1}, 80, 4,
                        -0.3f, 0.3f, 2.4f);
    fx["children"] = Json::array(
        {Particles("Shells", glm::vec3(0), {1.0f, 0.6f, 0.8f, 1}, 40, 6, 0.3f, 0.25f, 1.6f)});

    // The water volume of the swim finish: its top is below the pad, so the runner enters it
    // in the dive (the splash) and never while it walks.
    const float top = -1.8f, bottom = deepest - 3.0f;
    Json water = Object("Water", Beyond(d * 0.5f, 0, (top + bottom) * 0.5f));
    water["tag"] = "Water";
    water["components"] =
        Json::array({{{"type", "BoxCollider"},
                      {"isTrigger", true},
                      {"size", V(AxisBox(layout_.axis, d + 8.0f, 14.0f, top - bottom))}}});

    Json swim;
    swim["name"] = "SwimGO";
    swim["active"] = false;
    swim["transform"] = Transform(glm::vec3(0));
    swim["children"] = Json::array({base, row, fx, water});
    return swim;
  }

  Json FinishDoor() const {
    const Pose p = course_.At(rampStart_ - 4.0f);
    Json door;
    door["prefab"] = "World/FinishDoor";
    door["name"] = "FinishDoor";
    door["transform"] = Transform(p.position + glm::vec3(0, kFeet, 0), glm::vec3(0, p.yaw, 0));
    return door;
  }

  // Trees and clouds beside the road, alternating sides, to show the curves.
  Json Scenery() const {
    Json things = Json::array();
    int i = 0;
    for (float at = 6.0f; at < rampStart_; at += layout_.sceneryEvery, ++i) {
      const Pose p = course_.At(at);
      const float side = i % 2 ? 1.0f : -1.0f;
      const glm::vec3 ground = p.position + p.right * (side * (5.5f + static_cast<float>(i % 3))) +
                               glm::vec3(0, kFeet, 0);
      Json o;
      if (i % 3 == 2) {
        o["prefab"] = "World/Cloud";
        o["name"] = "Cloud" + std::to_string(i + 1);
        o["transform"] = Transform(ground + glm::vec3(0, 4.0f + static_cast<float>(i % 2), 0));
      } else {
        o["prefab"] = "World/Tree";
        o["name"] = "Tree" + std::to_string(i + 1);
        o["transform"] = Transform(ground, glm::vec3(0, static_cast<float>((i * 47) % 360), 0));
      }
      things.push_back(o);
    }
    return Container("Scenery", things);
  }

  const LevelLayout& layout_;
  Course course_;
  float rampStart_ = 0;
  float judge_ = 0;
  Pose end_;
  glm::vec3 finishForward_{0}, finishRight_{0};
};

}  // namespace

Json BuildLevel(const LevelLayout& layout) {
  Json doc;
  doc["kind"] = "prefab";
  doc["root"] = LevelBuilder(layout).Build();
  return doc;
}

}  // namespace Quorvel::Tools
