#pragma once
// Autoplay: an input source that plays the game as a person would, through the pointer only.
// It taps the start window, slides the runner towards the pickups that agree with its way
// and around the ones that do not, takes the way-choosing gate of its way and keeps off the
// ±10 gates against it, lifts at the end of the path, presses and holds for a share of the
// flight, and taps Next (or Retry after a failure).
//
// Its style (autoplay_style.h) makes it play as other people do: never steering, the wrong
// way, late, jittery, with quick taps, or slowly.
//
// It looks at the game the way a player looks at the screen: the run state as the screen
// shows it, the windows and their buttons, the runner and what lies on the track ahead
// (only what the main camera shows). It never writes game state; its own random draws
// (the way of "random") come from its own generator.

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "devtools/autoplay_style.h"
#include "flow/enums.h"
#include "platform/gui/button.h"
#include "platform/input/input_state.h"
#include "platform/scene/ref.h"
#include "platform/scene/transform.h"
#include "world/object_behaviour.h"
#include "world/scene_behaviour.h"

namespace Quorvel::Behaviour {
class PlayController;
class SlideController;
}  // namespace Quorvel::Behaviour

namespace Quorvel::Devtools {

enum class AutoplayWay { Fly, Swim, Random };

struct AutoplayOptions {
  AutoplayWay way = AutoplayWay::Random;
  // Share of the flight (0..1) for which the press is held; 1 holds it to the board.
  float hold = 1.0f;
  // Levels to win; after the Next of the last one the bot is finished. 0: never finished.
  int levels = 3;
  std::uint64_t seed = 0;
  // The first this many runs steer for the pickups and gates against the way (the way's
  // gate is still taken), so their growth disagrees with the way and the run fails.
  int runsAgainstTheWay = 0;
  AutoplayStyle style = AutoplayStyle::Plain;
  // Frames the bot looks at the first start window before its first tap. 0: it taps as soon
  // as the button takes a tap (the contact sheet's start tile waits, to shoot that window).
  int firstLook = 0;
};

class Autoplay final : public Platform::InputSource {
 public:
  explicit Autoplay(AutoplayOptions options);
  void Sample(Platform::InputState& state) override;

  // The Next of the last level has been pressed.
  bool finished() const { return options_.levels > 0 && levelsWon_ >= options_.levels; }
  int levelsWon() const { return levelsWon_; }
  int runsStarted() const { return runsStarted_; }
  // The way of the current (or last) run; empty before the first tap.
  std::optional<Enum::Way> way() const { return way_; }
  // The style of the current (or last) run; Plain before the first tap.
  AutoplayStyle style() const { return runStyle_; }

 private:
  enum class Phase { Start, Walk, Finish, Result };

  void StartWindow(Platform::InputState& state);
  void Steer(Platform::InputState& state);
  void Finale(Platform::InputState& state, Enum::PlayState run);
  void ResultWindow(Platform::InputState& state, Enum::PlayState run);

  // Presses `button` this frame and lifts the next; true on the lifting frame.
  bool Tap(Platform::InputState& state, const Platform::Button& button);
  // Before a window's button can be pressed: waits as the style does (false while it waits),
  // and with Taps presses the button's place while the window is still coming in.
  bool ReadyToTap(Platform::InputState& state, const Platform::Button& button, bool clickable);
  // Draws this level's style, and this run's (a retry steers plainly).
  void ChooseStyle(bool newLevel);
  // Frames a window is looked at before the bot taps it.
  int PauseFrames();
  // Scene parts the bot looks at; false while the level is not there.
  bool FindRunner();
  // A look at the track (every few frames): what is shown near the runner from now until
  // the next look is what the bot steers by.
  void LookAtTrack();
  // Lists the level's pickups, coins and gates again when the level, its lay-out of the
  // pickups or the walk has changed since the last listing.
  void KeepTrackListCurrent();
  // Fills nearby_ with the indices into track_, in track_ order, of the items listed within
  // about `reach` of `here` (x and z).
  void CollectNearby(const glm::vec3& here, float reach) const;
  // The best sideways offset (in the runner's band) given what lies ahead.
  float ChooseLane(const Platform::Transform& follower, float widthLimit, float lookAhead) const;
  // How much the bot wants to touch `item`: positive to take it, negative to avoid it.
  float Desire(const Behaviour::ObjectBehaviour& item) const;

  AutoplayOptions options_;
  std::mt19937_64 random_;
  std::optional<Enum::Way> way_;
  bool againstTheWay_ = false;
  int levelsWon_ = 0;
  int runsStarted_ = 0;
  bool wonLast_ = true;
  AutoplayStyle levelStyle_ = AutoplayStyle::Plain;
  AutoplayStyle runStyle_ = AutoplayStyle::Plain;
  int pauseFrames_ = 0;      // frames to look at the current window (or the finish) before tapping
  int clickableFrames_ = 0;  // frames the current window's button has been clickable

  Phase phase_ = Phase::Start;
  int phaseFrames_ = 0;  // frames since the phase began
  bool tapPressed_ = false;

  Platform::Ref<Platform::Transform> runner_;
  Platform::Ref<Behaviour::PlayController> controller_;
  Platform::Ref<Behaviour::SlideController> slide_;
  // What lies on the track, and a grid over where it lay when listed (the items stand still),
  // so that each frame looks only at what is near rather than at the whole level.
  struct TrackCell {
    std::uint64_t key;   // the cell, see CellKey
    std::uint32_t item;  // index into track_
    bool operator<(const TrackCell& o) const {
      return key < o.key || (key == o.key && item < o.item);
    }
  };
  std::vector<Platform::Ref<Behaviour::ObjectBehaviour>> track_;
  std::vector<std::uint8_t> shown_;                  // per item of track_: shown at the last look
  std::vector<Behaviour::ObjectBehaviour*> listed_;  // kept for listing the track again
  std::vector<TrackCell> trackCells_;
  mutable std::vector<std::uint32_t> nearby_;
  Platform::Ref<Behaviour::SceneBehaviour> trackLevel_;
  int trackLayout_ = -1;  // the level's pickup lay-out listed (SceneManager::layoutCount)
  bool trackStale_ = true;
  int trackAge_ = 0;  // frames until the next look

  // Steering: where the finger is and what the slide smoothing makes of its moves.
  float slideEstimate_ = 0;
  float jitter_ = 0;        // the jitter style's current swerve off the wanted line
  bool tapLifted_ = false;  // the taps style lifted the finger: it presses again where it was

  // Finale.
  bool launched_ = false;
  int heldFrames_ = 0;
};

}  // namespace Quorvel::Devtools
