#pragma once
// The two sessions behind a contact sheet (see shot_moments.h for the moment list and plan):
//
//   MomentPlanner (--moments LIST --moments-out PLAN): watches a session, works out the frame
//   of every moment of the list and writes the shot plan. The session ends once every moment
//   is known. A moment that never comes is an error naming it, and no plan is written.
//
//   ShotTaker (--shots-at PLAN): in a session that draws pixels (--offscreen), saves the frame
//   of every planned shot as "<NN>.png" beside the plan (NN: its line among the shots, from
//   01), checking first that the bus so far is the one planned. A pause shot presses Esc in
//   the next frame and saves the first paused frame. The session ends after the last shot; a
//   shot not taken, or taken in a game that went otherwise, is an error naming it. Only the
//   frames shot are drawn; the others are stepped alone (the bus digest shows that this
//   plays the same game).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "devtools/shot_moments.h"
#include "platform/input/input_state.h"

namespace Quorvel::Platform {
class RenderSystem;
}

namespace Quorvel::Devtools {

class MomentPlanner {
 public:
  MomentPlanner(std::vector<Moment> moments, std::filesystem::path plan);

  void Observe(const Message::Msg& msg) { watcher_.Observe(msg); }
  void AfterFrame(std::uint64_t frame);
  // Every moment's frame is known.
  bool done() const;
  // Writes the plan; false, with an error line naming each moment that never came, or that
  // comes after the pause, when there is none to write.
  bool Finish(std::uint64_t frames);

 private:
  std::vector<Moment> moments_;
  std::vector<std::optional<std::uint64_t>> frames_;
  std::filesystem::path plan_;
  MomentWatcher watcher_;
  bool failed_ = false;
};

class ShotTaker {
 public:
  ShotTaker(std::vector<PlannedShot> plan, std::filesystem::path folder);

  // `source` with the pause shot's Esc added.
  std::unique_ptr<Platform::InputSource> WrapInput(std::unique_ptr<Platform::InputSource> source);
  void Observe(const Message::Msg& msg) { watcher_.Observe(msg); }
  // After every frame; `renderer` draws the frame to save (null or headless: nothing to save).
  void AfterFrame(std::uint64_t frame, Platform::RenderSystem* renderer, bool paused);
  bool done() const { return taken_ == plan_.size(); }
  // Whether frame `frame` is to be drawn: a planned shot's, or one while a pause shot waits.
  // The others need only be stepped.
  bool Draws(std::uint64_t frame) const;
  // False, with an error line for each shot not taken, when some are missing or wrong.
  bool Finish();

  static std::filesystem::path ShotFile(const std::filesystem::path& folder, std::size_t index);

 private:
  class PauseInput;
  void Take(std::size_t index, std::uint64_t frame, Platform::RenderSystem* renderer);

  std::vector<PlannedShot> plan_;
  std::filesystem::path folder_;
  MomentWatcher watcher_;
  std::vector<bool> takenShots_;
  std::size_t taken_ = 0;
  bool pressEscape_ = false;  // read by the input: Esc in the next frame
  int pauseWait_ = -1;        // the pause shot waiting for the game to stand still; -1: none
  int pauseFrames_ = 0;
  bool failed_ = false;
};

}  // namespace Quorvel::Devtools
