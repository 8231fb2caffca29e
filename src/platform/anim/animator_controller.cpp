/*
 * Turns an "animator" JSON document into an AnimatorController and samples its curves at play
 * time. Reader resolves every state, clip and parameter name to an index while loading, so
 * playback need not search for them. It therefore reads parameters and clips first, then states,
 * then transitions, each referring only to what is already there. Anything malformed that it
 * checks for ends the load with an AssetError naming the file and the place in it. At play time
 * each sample finds the two keys around a moment and blends them.
 */
#include "platform/anim/animator_controller.h"

#include <algorithm>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "platform/assets/asset_store.h"
#include "platform/scene/euler.h"

namespace Quorvel::Platform {

namespace {

// A linear search that returns the first match, or -1, which the callers test for.
template <class T>
int IndexByName(const std::vector<T>& items, std::string_view name) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

namespace {

// The keys around `time` and the fraction between them; a == b outside the keyed range.
struct Bracket {
  const Keyframe* a;
  const Keyframe* b;
  float f;
};

// Needs at least one key, which both callers check first, and keys in ascending time. Times
// outside the keyed range hold the first or the last value.
Bracket Find(const std::vector<Keyframe>& keys, float time) {
  if (time <= keys.front().time) return {&keys.front(), &keys.front(), 0};
  if (time >= keys.back().time) return {&keys.back(), &keys.back(), 0};
  // Takes the first key strictly later than `time`. With keys at 0, 1, 1 and 2, time 1 starts from
  // the second of the equal keys, so a pair of equal times makes a sudden jump.
  auto next = std::upper_bound(keys.begin(), keys.end(), time,
                               [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  // Keys at 1 and 3 with time 1.5 give 0.5 / 2 = 0.25.
  return {&a, &b, span > 0 ? (time - a.time) / span : 1.0f};
}

}  // namespace

glm::vec3 AnimationCurve::Sample(float time) const {
  if (keys.empty()) return glm::vec3(0.0f);
  const Bracket k = Find(keys, time);
  return k.a->value + (k.b->value - k.a->value) * k.f;
}

glm::quat AnimationCurve::SampleRotation(float time) const {
  if (keys.empty()) return glm::quat(1, 0, 0, 0);
  const Bracket k = Find(keys, time);
  // Blends the orientations, not the angles, and takes the shorter way round. Two keys a full turn
  // apart on one axis therefore show no spin; a turn needs keys in between.
  return glm::normalize(glm::slerp(EulerToQuat(k.a->value), EulerToQuat(k.b->value), k.f));
}

int AnimatorController::FindParameter(std::string_view name) const {
  return IndexByName(parameters, name);
}
int AnimatorController::FindState(std::string_view name) const { return IndexByName(states, name); }
int AnimatorController::FindClip(std::string_view name) const { return IndexByName(clips, name); }

namespace {

using nlohmann::json;

// Reads one document. Each method carries the JSON path of what it is reading, such as
// "/clips/run/length", so that an error points at the exact value.
class Reader {
 public:
  explicit Reader(const JsonAssetContext& ctx) : ctx_(ctx) {}

  // Never returns, so the code after a failed check can use the value without testing it again.
  [[noreturn]] void Fail(const std::string& path, const std::string& problem) const {
    throw AssetError(ctx_.file, path, problem);
  }
  const json& Object(const json& doc, const char* key, const std::string& path) const {
    // Static because a reference to it is returned. A missing section thus reads as one without
    // entries.
    static const json empty = json::object();
    auto it = doc.find(key);
    if (it == doc.end()) return empty;
    if (!it->is_object()) Fail(path + "/" + key, "expected an object");
    return *it;
  }
  float Number(const json& v, const std::string& path) const {
    if (!v.is_number()) Fail(path, "expected a number");
    return v.get<float>();
  }

  std::shared_ptr<Asset> Read(const json& doc) {
    auto c = std::make_shared<AnimatorController>();
    // nlohmann::json iterates object members sorted by key, so indices follow the names and not
    // the file: "run" written before "jump" still gets the higher index.
    for (const auto& [name, kind] : Object(doc, "parameters", "").items()) {
      AnimatorParameter p{name, AnimatorParameterKind::Bool};
      // Compared as JSON values, so a number or a list here matches neither word and is refused.
      if (kind == "trigger")
        p.kind = AnimatorParameterKind::Trigger;
      else if (kind != "bool")
        Fail("/parameters/" + name, "expected \"bool\" or \"trigger\"");
      c->parameters.push_back(p);
    }
    for (const auto& [name, clip] : Object(doc, "clips", "").items())
      c->clips.push_back(ReadClip(name, clip, "/clips/" + name));
    for (const auto& [name, state] : Object(doc, "states", "").items()) {
      const std::string path = "/states/" + name;
      if (!state.is_object()) Fail(path, "expected an object");
      // Starts with no clip and normal speed; both entries are optional, and a state without a
      // clip only lets time pass.
      AnimatorState s{name, -1, 1.0f};
      if (auto clip = state.find("clip"); clip != state.end()) {
        if (!clip->is_string()) Fail(path + "/clip", "expected a clip name");
        s.clip = c->FindClip(clip->get<std::string>());
        if (s.clip < 0) Fail(path + "/clip", "no clip '" + clip->get<std::string>() + "'");
      }
      if (auto speed = state.find("speed"); speed != state.end())
        s.speed = Number(*speed, path + "/speed");
      c->states.push_back(s);
    }
    // The animator enters its default state as soon as the controller is set, so a controller
    // without states is refused.
    if (c->states.empty()) Fail("/states", "an animator needs at least one state");
    auto def = doc.find("defaultState");
    if (def == doc.end() || !def->is_string())
      Fail("/defaultState", "expected the default state's name");
    c->defaultState = c->FindState(def->get<std::string>());
    if (c->defaultState < 0) Fail("/defaultState", "no state '" + def->get<std::string>() + "'");

    // A list and not an object because order matters: the first transition whose conditions hold
    // wins.
    if (auto list = doc.find("transitions"); list != doc.end()) {
      if (!list->is_array()) Fail("/transitions", "expected a list");
      for (std::size_t i = 0; i < list->size(); ++i)
        c->transitions.push_back(
            ReadTransition(*c, (*list)[i], "/transitions/" + std::to_string(i)));
    }
    return c;
  }

 private:
  AnimationClip ReadClip(const std::string& name, const json& clip, const std::string& path) {
    if (!clip.is_object()) Fail(path, "expected an object");
    AnimationClip out;
    out.name = name;
    auto length = clip.find("length");
    if (length == clip.end()) Fail(path + "/length", "expected the clip's length in seconds");
    out.length = Number(*length, path + "/length");
    // The animator divides by the length and wraps time with it, so 0 must not get through.
    if (out.length <= 0) Fail(path + "/length", "the length must be above 0");
    if (auto loop = clip.find("loop"); loop != clip.end()) {
      if (!loop->is_boolean()) Fail(path + "/loop", "expected true or false");
      out.loop = loop->get<bool>();
    }
    if (auto curves = clip.find("curves"); curves != clip.end()) {
      if (!curves->is_array()) Fail(path + "/curves", "expected a list");
      for (std::size_t i = 0; i < curves->size(); ++i)
        out.curves.push_back(ReadCurve((*curves)[i], path + "/curves/" + std::to_string(i)));
    }
    if (auto events = clip.find("events"); events != clip.end()) {
      if (!events->is_array()) Fail(path + "/events", "expected a list");
      for (std::size_t i = 0; i < events->size(); ++i) {
        const json& e = (*events)[i];
        const std::string p = path + "/events/" + std::to_string(i);
        if (!e.is_object() || !e.contains("time") || !e.contains("name") || !e["name"].is_string())
          Fail(p, "expected { \"time\": seconds, \"name\": method }");
        out.events.push_back({Number(e["time"], p + "/time"), e["name"].get<std::string>()});
      }
      // FireEvents() stops at the first event later than its range, so the events must be in time
      // order. The stable sort keeps the file's order for events at the same time.
      std::stable_sort(
          out.events.begin(), out.events.end(),
          [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return out;
  }

  // A curve without "path" animates the animator's own object. At least one key is required.
  AnimationCurve ReadCurve(const json& curve, const std::string& path) {
    if (!curve.is_object()) Fail(path, "expected an object");
    AnimationCurve out;
    if (auto p = curve.find("path"); p != curve.end()) {
      if (!p->is_string()) Fail(path + "/path", "expected a child path");
      out.path = p->get<std::string>();
    }
    const std::string property = curve.value("property", std::string());
    if (property == "position")
      out.property = AnimatedProperty::Position;
    else if (property == "rotation")
      out.property = AnimatedProperty::Rotation;
    else if (property == "scale")
      out.property = AnimatedProperty::Scale;
    else
      Fail(path + "/property", "expected \"position\", \"rotation\" or \"scale\"");
    auto keys = curve.find("keys");
    if (keys == curve.end() || !keys->is_array() || keys->empty())
      Fail(path + "/keys", "expected a list of [time, x, y, z] keys");
    for (std::size_t i = 0; i < keys->size(); ++i) {
      const json& k = (*keys)[i];
      const std::string p = path + "/keys/" + std::to_string(i);
      if (!k.is_array() || k.size() != 4) Fail(p, "expected [time, x, y, z]");
      Keyframe key{Number(k[0], p + "/0"),
                   {Number(k[1], p + "/1"), Number(k[2], p + "/2"), Number(k[3], p + "/3")}};
      // Unlike events, keys are not sorted but refused when they go backwards. Equal times pass.
      if (!out.keys.empty() && key.time < out.keys.back().time)
        Fail(p + "/0", "keys must be in ascending time");
      out.keys.push_back(key);
    }
    return out;
  }

  // Needs the parameters and states of `c` to be complete, as it looks names up in both.
  AnimatorTransition ReadTransition(const AnimatorController& c, const json& t,
                                    const std::string& path) {
    if (!t.is_object()) Fail(path, "expected an object");
    AnimatorTransition out;
    auto state = [&](const char* key) {
      auto it = t.find(key);
      if (it == t.end() || !it->is_string()) Fail(path + "/" + key, "expected a state name");
      return it->get<std::string>();
    };
    const std::string from = state("from");
    // "Any" leaves `from` at its default and is not looked up, so a state of that name cannot be
    // given as a source. As a target it is a name like the others.
    if (from != "Any") {
      out.from = c.FindState(from);
      if (out.from < 0) Fail(path + "/from", "no state '" + from + "'");
    }
    const std::string to = state("to");
    out.to = c.FindState(to);
    if (out.to < 0) Fail(path + "/to", "no state '" + to + "'");
    if (auto exit = t.find("exitTime"); exit != t.end())
      out.exitTime = Number(*exit, path + "/exitTime");
    if (auto conds = t.find("conditions"); conds != t.end()) {
      if (!conds->is_array()) Fail(path + "/conditions", "expected a list");
      for (std::size_t i = 0; i < conds->size(); ++i) {
        const json& cond = (*conds)[i];
        const std::string p = path + "/conditions/" + std::to_string(i);
        if (!cond.is_object() || !cond.contains("param") || !cond["param"].is_string())
          Fail(p, "expected { \"param\": name, \"is\": true|false }");
        AnimatorCondition out_cond;
        out_cond.parameter = c.FindParameter(cond["param"].get<std::string>());
        if (out_cond.parameter < 0)
          Fail(p + "/param", "no parameter '" + cond["param"].get<std::string>() + "'");
        // Only bools are compared with "is". For a trigger the entry is not read, as the condition
        // is simply that the trigger is set.
        if (c.parameters[out_cond.parameter].kind == AnimatorParameterKind::Bool) {
          if (!cond.contains("is") || !cond["is"].is_boolean())
            Fail(p + "/is", "a bool condition needs \"is\": true or false");
          out_cond.value = cond["is"].get<bool>();
        }
        out.conditions.push_back(out_cond);
      }
    }
    // With neither, ConditionsHold() would be true at once and the transition would be taken as
    // soon as it was looked at.
    if (out.conditions.empty() && !out.exitTime)
      Fail(path, "a transition needs conditions or an exit time");
    return out;
  }

  // A reference, so a Reader must not outlive the load call that made it.
  const JsonAssetContext& ctx_;
};

// The initialiser is what matters: it registers the reader for the "animator" kind during static
// initialisation, and the bool only gives it a place to run.
const bool kAnimatorKindRegistered = [] {
  JsonAssetKinds::Register("animator", [](const json& doc, const JsonAssetContext& ctx) {
    return Reader(ctx).Read(doc);
  });
  return true;
}();

}  // namespace
}  // namespace Quorvel::Platform
