#pragma once
// Moments: points of a session named by what happens in the game rather than by frame number,
// so that a list of them keeps picking the same sights when a level changes (the contact
// sheet of `make shots`).
//
// A moment list is text, one moment a line; blank lines and lines starting with '#' are
// skipped:
//   <label>: <when>          (the last colon ends the label)
//   when   := <term> | mid <term> <term> | pause <term>
//   term   := <event>[#<n>][+<frames>|-<frames>]
// A term is the frame of the n-th time (default the first) an event happens, moved by a number
// of frames; `mid` is halfway between two terms; `pause` presses Esc in the frame after the
// term and shoots the paused game (it must be the last moment of its session, since the game
// stands still from then on). The events:
//   start        the start window's button becomes clickable
//   walk         the run state turns to Walk
//   stage<k>     the runner's stage turns to k (stage+1 .. stage+4, stage-1 .. stage-4, stage0)
//   way          the way is chosen at the gate
//   judge        the runner reaches the judge
//   launch       the finale's flight or dive begins (the run state turns to Fly or Swim)
//   land         the finale ends (the run state leaves Fly or Swim)
//   success      the success window shows
//   fail         the fail window shows
//
// A session run with a moment list (--moments) works out each moment's frame and writes a shot
// plan (--moments-out); a second session with the plan (--shots-at) shoots those frames. The
// plan also holds a digest of every bus message up to each shot's frame, so a second session
// that does not play the same game frame for frame fails instead of shooting other sights.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/message/msg.h"
#include "flow/enums.h"

namespace Quorvel::Devtools {

class MomentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct MomentTerm {
  std::string event;
  int occurrence = 1;  // 1: the first time
  int offset = 0;      // frames after (negative: before)
};

struct Moment {
  enum class Kind { At, Mid, Pause };
  std::string label;
  Kind kind = Kind::At;
  MomentTerm first;
  MomentTerm second;  // Mid only
  std::string when;   // the text it was read from, for messages
};

// Parses a moment list; `source` names it in errors ("fly.moments:3: ..."). Unknown events,
// bad numbers, empty or repeated labels and more than one pause are errors.
std::vector<Moment> ParseMoments(std::string_view text, std::string_view source);
std::vector<Moment> ReadMoments(const std::filesystem::path& file);

// Whether `name` is an event of the list above.
bool IsMomentEvent(std::string_view name);

// The frames each event happened in, in order.
using EventFrames = std::map<std::string, std::vector<std::uint64_t>, std::less<>>;

// The moment's frame, once the events it names have happened often enough; std::nullopt
// before. MomentError when it falls before the first frame.
std::optional<std::uint64_t> ResolveMoment(const Moment& moment, const EventFrames& events);

// One line of a shot plan: "<frame> shot|pause <digest> <label>".
struct PlannedShot {
  std::uint64_t frame = 0;
  bool pause = false;
  std::uint64_t digest = 0;  // of the bus up to and with `frame`
  std::string label;
};
std::string FormatPlan(const std::vector<PlannedShot>& plan);
std::vector<PlannedShot> ParsePlan(std::string_view text, std::string_view source);
std::vector<PlannedShot> ReadPlan(const std::filesystem::path& file);

// Watches a session for the events above: the bus messages (as an observer) and, after every
// frame, the run state, the windows and the runner's stage. It also keeps a digest of the bus
// at the end of every frame.
class MomentWatcher {
 public:
  void Observe(const Message::Msg& msg);
  // After every frame, `frame` being the frame just stepped.
  void AfterFrame(std::uint64_t frame);

  const EventFrames& events() const { return events_; }
  // The digest of every message up to and with `frame` (0 for frames not yet seen).
  std::uint64_t DigestAt(std::uint64_t frame) const;
  std::uint64_t digest() const { return digest_; }

 private:
  void Happened(std::string_view event, std::uint64_t frame);

  EventFrames events_;
  std::vector<std::string> pending_;    // seen on the bus this frame
  std::vector<std::uint64_t> digests_;  // index: frame - 1
  std::uint64_t digest_ = 0xcbf29ce484222325ull;
  std::uint64_t frame_ = 0;  // the frame being stepped
  bool startClickable_ = false;
  bool successShown_ = false;
  bool failShown_ = false;
  Enum::PlayState run_ = Enum::PlayState::Wait;
  int stage_ = 0;
};

}  // namespace Quorvel::Devtools
