#include "stress_layout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "flow/config.h"

namespace Quorvel::Tools {

namespace {

// The largest template: the one with the most pickup anchors, coins and gates.
LevelLayout Largest() {
  std::vector<LevelLayout> all = LevelTemplates();
  auto size = [](const LevelLayout& l) {
    std::size_t n = l.gates.size();
    for (const PickupRow& p : l.pickups) n += static_cast<std::size_t>(p.count);
    for (const CoinRow& c : l.coins) n += static_cast<std::size_t>(c.count);
    return n;
  };
  return *std::max_element(all.begin(), all.end(), [&](const LevelLayout& a, const LevelLayout& b) {
    return size(a) < size(b);
  });
}

float Extent(const LevelLayout& l) {
  float end = 0;
  for (const PickupRow& p : l.pickups)
    end = std::max(end, p.at + p.spacing * static_cast<float>(p.count - 1));
  for (const CoinRow& c : l.coins)
    end = std::max(end, c.at + c.spacing * static_cast<float>(c.count - 1));
  for (const GateGroup& g : l.gates) end = std::max(end, g.at);
  return end;
}

}  // namespace

LevelLayout StressLayout(int times) {
  if (times < 1) throw std::invalid_argument("stress level: " + std::to_string(times) + " copies");
  const LevelLayout base = Largest();
  // Each copy takes the stretch its content needs plus a little run-up for the next.
  const float period = Extent(base) + 3.0f;

  LevelLayout s = base;
  s.name = "Stress" + std::to_string(times);
  s.axis = FinishAxis::MinusZ;
  s.pickups.clear();
  s.coins.clear();
  s.gates.clear();
  // The runner starts a share of the course in: the copies begin beyond it, so that nothing
  // stands behind the start on a long course (4 m covers the runner's reach and a margin).
  const float content = period * static_cast<float>(times) + 20.0f;
  const float share = Data::Config::StartPosition;
  const float lead = (share * content + 4.0f) / (1.0f - share);
  for (int k = 0; k < times; ++k) {
    const float shift = lead + period * static_cast<float>(k);
    for (PickupRow p : base.pickups) s.pickups.push_back((p.at += shift, p));
    for (CoinRow c : base.coins) s.coins.push_back((c.at += shift, c));
    for (GateGroup g : base.gates) {
      if (k > 0 && g.kind == GateKind::Choose) g.kind = GateKind::PlusLeft;
      g.at += shift;
      s.gates.push_back(g);
    }
  }

  // A road heading -z that sways ±5 m every 20 m and ends straight along the finish axis,
  // long enough that the judge stands beyond the last copy.
  const float flat = content + lead;
  constexpr float kSway[] = {0, 5, 0, -5};
  s.points.clear();
  int i = 0;
  for (float z = 0; z < flat - 20.0f; z += 20.0f, ++i) s.points.push_back({kSway[i % 4], 0, -z});
  s.points.push_back({0, 0, -(flat - 10.0f)});
  s.points.push_back({0, 0, -flat});
  return s;
}

}  // namespace Quorvel::Tools
