/*
 * Turns moments written as text into frame numbers and carries them between sessions as a plan.
 * ParseMoments checks the text; MomentWatcher collects the frames in which events happened, along
 * with a running digest; ResolveMoment looks a moment up in those frames and can be asked again
 * until its events have happened. FormatPlan and ParsePlan are the two ends of the plan's text.
 * The watcher needs a frame's messages before AfterFrame for that frame, with frames counted from
 * 1.
 */
#include "devtools/shot_moments.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "devtools/message_trace.h"
#include "flow/play_state_manager.h"
#include "platform/kernel/engine.h"
#include "platform/scene/game_object.h"
#include "runner/player_behaviour.h"
#include "ui/ui_component.h"
#include "ui/ui_manager.h"
#include "windows/main_panel.h"

namespace Quorvel::Devtools {
namespace {

using Enum::MessageType;
using Enum::PlayState;

// The parser accepts these names and the watcher records events under them, so both must change
// together. The size must match the list: a spare slot would be an empty name, which IsMomentEvent
// would accept.
constexpr std::array<std::string_view, 17> kEvents = {
    "start",   "walk",    "stage0",  "stage+1", "stage+2", "stage+3",
    "stage+4", "stage-1", "stage-2", "stage-3", "stage-4", "way",
    "judge",   "launch",  "land",    "success", "fail"};

// Some moments are found only after the frames they name; no session is longer than this.
constexpr int kMaxOffset = 100000;

std::string_view Trim(std::string_view s) {
  // Dropping '\r' lets text with Windows line ends read the same.
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The words are views into `s`, not copies; ParsePlan relies on this to find where a label begins
// in its line.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  while (!(s = Trim(s)).empty()) {
    const auto end = s.find_first_of(" \t");
    words.push_back(s.substr(0, end));
    s = end == std::string_view::npos ? std::string_view{} : s.substr(end);
  }
  return words;
}

// Succeeds only if the whole text is a number that fits: "12x", "+5" and an empty text fail. On
// failure `out` may already hold the digits before a stray character.
template <class Int>
bool ParseNumber(std::string_view text, Int& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

std::string ReadText(const std::filesystem::path& file, std::string_view what) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw MomentError(fmt::format("{}: cannot read '{}'", what, file.string()));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Calls `line(number, text)` for every line that is neither blank nor a comment.
template <class F>
void ForEachLine(std::string_view text, F line) {
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view raw = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Skipped lines count too, so that an error names the line's real place in the text.
    ++number;
    const std::string_view trimmed = Trim(raw);
    if (!trimmed.empty() && trimmed.front() != '#') line(number, trimmed);
  }
}

MomentTerm ParseTerm(std::string_view text, const std::string& where) {
  MomentTerm term;
  // The sign in "stage+1" is at index 5 and belongs to the name, so the search for the shift
  // starts at 6. "stage+1#2-30" splits at the '-' into "stage+1#2" and 30, which gives event
  // "stage+1", occurrence 2 and offset -30.
  const auto shift = text.find_first_of("+-", text.starts_with("stage") ? 6 : 0);
  std::string_view name = text.substr(0, shift);
  if (shift != std::string_view::npos) {
    std::string_view frames = text.substr(shift + 1);
    if (!ParseNumber(frames, term.offset) || term.offset > kMaxOffset)
      throw MomentError(
          fmt::format("{}: '{}' is not a frame count (0..{})", where, frames, kMaxOffset));
    if (text[shift] == '-') term.offset = -term.offset;
  }
  if (const auto hash = name.find('#'); hash != std::string_view::npos) {
    if (!ParseNumber(name.substr(hash + 1), term.occurrence) || term.occurrence < 1)
      throw MomentError(
          fmt::format("{}: '{}' is not an occurrence (1 or more)", where, name.substr(hash + 1)));
    name = name.substr(0, hash);
  }
  if (!IsMomentEvent(name))
    throw MomentError(
        fmt::format("{}: '{}' is not an event (start, walk, stage+1 .. stage+4, "
                    "stage-1 .. stage-4, stage0, way, judge, launch, land, "
                    "success, fail)",
                    where, name));
  term.event = std::string(name);
  return term;
}

std::optional<std::uint64_t> TermFrame(const MomentTerm& term, const EventFrames& events) {
  const auto it = events.find(term.event);
  // Occurrences count from 1, the vector from 0. The term's offset is left to ResolveMoment.
  if (it == events.end() || it->second.size() < static_cast<std::size_t>(term.occurrence))
    return std::nullopt;
  return it->second[static_cast<std::size_t>(term.occurrence - 1)];
}

std::uint64_t Mix(std::uint64_t digest, std::string_view bytes) {
  for (const char c : bytes) {
    // The cast keeps bytes above 127 from being sign-extended where char is signed, which would
    // make the digest depend on the platform.
    digest ^= static_cast<unsigned char>(c);
    digest *= 0x100000001b3ull;
  }
  return digest;
}

bool Shown(Enum::WinEnum id) {
  auto& windows = Manager::UIManager::Instance().UIMap;
  // Looked up with find, so that asking for a window does not add an entry to the map. A window
  // under a switched-off parent counts as hidden.
  const auto it = windows.find(id);
  return it != windows.end() && it->second && it->second->gameObject() &&
         it->second->gameObject()->activeInHierarchy();
}

bool StartClickable() {
  auto& windows = Manager::UIManager::Instance().UIMap;
  const auto it = windows.find(Enum::WinEnum::Main);
  if (it == windows.end()) return false;
  const auto main = std::dynamic_pointer_cast<UIFramework::MainPanel>(it->second);
  return main && main->Mask && main->Mask->IsClickable();
}

std::optional<int> RunnerStage() {
  Platform::Engine* engine = Platform::Engine::CurrentOrNull();
  Platform::GameObject* runner = engine ? engine->scene().FindWithTag("Player") : nullptr;
  const auto* player = runner ? runner->GetComponent<Behaviour::PlayerBehaviour>() : nullptr;
  // No runner is not the same as stage 0: AfterFrame then keeps the stage it last saw.
  if (!player) return std::nullopt;
  return player->level;
}

bool Finale(PlayState s) { return s == PlayState::Fly || s == PlayState::Swim; }

}  // namespace

bool IsMomentEvent(std::string_view name) {
  for (const std::string_view e : kEvents)
    if (e == name) return true;
  return false;
}

std::vector<Moment> ParseMoments(std::string_view text, std::string_view source) {
  std::vector<Moment> moments;
  std::set<std::string, std::less<>> labels;
  bool paused = false;
  ForEachLine(text, [&](int number, std::string_view line) {
    const std::string where = fmt::format("{}:{}", source, number);
    const auto colon = line.rfind(':');  // labels may hold colons, the when never does
    if (colon == std::string_view::npos)
      throw MomentError(fmt::format("{}: expected '<label>: <when>'", where));
    Moment moment;
    moment.label = std::string(Trim(line.substr(0, colon)));
    moment.when = std::string(Trim(line.substr(colon + 1)));
    if (moment.label.empty()) throw MomentError(fmt::format("{}: the label is empty", where));
    if (!labels.insert(moment.label).second)
      throw MomentError(fmt::format("{}: the label '{}' is used twice", where, moment.label));
    const std::vector<std::string_view> words = Words(moment.when);
    // Terms hold no spaces: "mid way judge+10" has its three words, while "way + 5" also has three
    // but no leading "mid" and ends in the error below.
    if (words.size() == 1) {
      moment.first = ParseTerm(words[0], where);
    } else if (words.size() == 3 && words[0] == "mid") {
      moment.kind = Moment::Kind::Mid;
      moment.first = ParseTerm(words[1], where);
      moment.second = ParseTerm(words[2], where);
    } else if (words.size() == 2 && words[0] == "pause") {
      if (paused) throw MomentError(fmt::format("{}: a second pause in one list", where));
      paused = true;
      moment.kind = Moment::Kind::Pause;
      moment.first = ParseTerm(words[1], where);
    } else {
      throw MomentError(fmt::format(
          "{}: expected '<event>[#n][+-frames]', 'mid <term> <term>' or 'pause <term>', not '{}'",
          where, moment.when));
    }
    moments.push_back(std::move(moment));
  });
  if (moments.empty()) throw MomentError(fmt::format("{}: no moments", source));
  return moments;
}

std::vector<Moment> ReadMoments(const std::filesystem::path& file) {
  return ParseMoments(ReadText(file, "--moments"), file.string());
}

std::optional<std::uint64_t> ResolveMoment(const Moment& moment, const EventFrames& events) {
  const std::optional<std::uint64_t> a = TermFrame(moment.first, events);
  if (!a) return std::nullopt;
  // Signed, since an offset can lead below frame 1: walk at frame 5 with -10 gives -5 and throws.
  // For mid, both offsets are added before halving and the fraction is dropped, so 100 and 205
  // give 152.
  std::int64_t frame = static_cast<std::int64_t>(*a) + moment.first.offset;
  if (moment.kind == Moment::Kind::Mid) {
    const std::optional<std::uint64_t> b = TermFrame(moment.second, events);
    if (!b) return std::nullopt;
    frame = (frame + static_cast<std::int64_t>(*b) + moment.second.offset) / 2;
  }
  if (frame < 1)
    throw MomentError(fmt::format("moment '{}' ({}) falls on frame {}, before the first frame",
                                  moment.label, moment.when, frame));
  return static_cast<std::uint64_t>(frame);
}

std::string FormatPlan(const std::vector<PlannedShot>& plan) {
  std::string text = "# frame, shot or pause, digest of the bus, label\n";
  // The digest is padded to 16 digits because ParsePlan demands that length, and the label comes
  // last because it may hold spaces.
  for (const PlannedShot& shot : plan)
    text += fmt::format("{} {} {:016x} {}\n", shot.frame, shot.pause ? "pause" : "shot",
                        shot.digest, shot.label);
  return text;
}

std::vector<PlannedShot> ParsePlan(std::string_view text, std::string_view source) {
  std::vector<PlannedShot> plan;
  ForEachLine(text, [&](int number, std::string_view line) {
    const std::vector<std::string_view> words = Words(line);
    PlannedShot shot;
    // The word count is tested first, as the later tests index the words. Checking that the digest
    // was read to its end is enough, since 16 hex digits always fit in 64 bits.
    if (words.size() < 4 || !ParseNumber(words[0], shot.frame) || shot.frame < 1 ||
        (words[1] != "shot" && words[1] != "pause") || words[2].size() != 16 ||
        std::from_chars(words[2].data(), words[2].data() + 16, shot.digest, 16).ptr !=
            words[2].data() + 16)
      throw MomentError(
          fmt::format("{}:{}: expected '<frame> shot|pause <digest> <label>'", source, number));
    shot.pause = words[1] == "pause";
    // Cut from the line, not joined from the words, so runs of spaces inside the label survive.
    shot.label = std::string(Trim(line.substr(words[3].data() - line.data())));
    plan.push_back(std::move(shot));
  });
  if (plan.empty()) throw MomentError(fmt::format("{}: no shots", source));
  return plan;
}

std::vector<PlannedShot> ReadPlan(const std::filesystem::path& file) {
  return ParsePlan(ReadText(file, "--shots-at"), file.string());
}

void MomentWatcher::Observe(const Message::Msg& msg) {
  // frame_ is still the last finished frame here, hence the + 1. The events below wait in pending_
  // until AfterFrame enters them.
  digest_ = Mix(digest_, TraceLine(frame_ + 1, msg));
  if (msg.Type() == static_cast<int>(MessageType::ChooseWay)) pending_.emplace_back("way");
  if (msg.Type() == static_cast<int>(MessageType::ReachEnd)) pending_.emplace_back("judge");
}

void MomentWatcher::Happened(std::string_view event, std::uint64_t frame) {
  events_[std::string(event)].push_back(frame);
}

void MomentWatcher::AfterFrame(std::uint64_t frame) {
  frame_ = frame;
  // Mixing in the frame's end moves the digest on even in a frame without messages.
  digest_ = Mix(digest_, fmt::format("end {}\n", frame));
  if (digests_.size() < frame) digests_.resize(frame, 0);
  digests_[frame - 1] = digest_;
  for (const std::string& event : pending_) Happened(event, frame);
  pending_.clear();

  const PlayState run = Manager::PlayStateManager::Instance().curState();
  // The state is sampled at the end of a frame, so one entered and left within a frame is not
  // seen. Fly and Swim count as one finale: Walk to Fly is a launch, Fly to Success a land, Fly to
  // Swim neither.
  if (run != run_) {
    if (run == PlayState::Walk) Happened("walk", frame);
    if (Finale(run) && !Finale(run_)) Happened("launch", frame);
    if (Finale(run_) && !Finale(run)) Happened("land", frame);
    run_ = run;
  }
  // The button and the two windows below count when they turn true, so a window shown for 200
  // frames is one event; shown again after hiding, it is the next occurrence.
  const bool clickable = StartClickable();
  if (clickable && !startClickable_) Happened("start", frame);
  startClickable_ = clickable;
  const bool success = Shown(Enum::WinEnum::Success);
  if (success && !successShown_) Happened("success", frame);
  successShown_ = success;
  const bool fail = Shown(Enum::WinEnum::Fail);
  if (fail && !failShown_) Happened("fail", frame);
  failShown_ = fail;
  // stage_ starts at 0, so a runner first met at stage 0 records nothing. A jump from 1 to 3
  // within a frame records stage+3 alone. Zero has its own case because {:+} would write
  // "stage+0", which is no event name.
  if (const std::optional<int> stage = RunnerStage(); stage && *stage != stage_) {
    stage_ = *stage;
    Happened(stage_ == 0 ? "stage0" : fmt::format("stage{:+}", stage_), frame);
  }
}

std::uint64_t MomentWatcher::DigestAt(std::uint64_t frame) const {
  return frame >= 1 && frame <= digests_.size() ? digests_[frame - 1] : 0;
}

}  // namespace Quorvel::Devtools
