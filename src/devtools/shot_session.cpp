/*
 * Turns the moments of a session into frame numbers and, in a later session that follows the plan,
 * into pictures. MomentPlanner and ShotTaker each feed bus messages and frame ends to a watcher of
 * their own; the planner stores the watcher's digest beside the frame, and the taker compares its
 * own digest with it. Both expect AfterFrame while the session runs and Finish at its end for the
 * verdict. Failures are logged and remembered in failed_, so the remaining shots are still
 * handled.
 */
#include "devtools/shot_session.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <fstream>

#include "platform/log/log.h"
#include "platform/render/frame_image.h"
#include "platform/render/render_system.h"

namespace Quorvel::Devtools {
namespace {

// After the Esc of a pause shot, frames waited for the game to stand still.
constexpr int kPauseWaitFrames = 10;

}  // namespace

MomentPlanner::MomentPlanner(std::vector<Moment> moments, std::filesystem::path plan)
    : moments_(std::move(moments)), frames_(moments_.size()), plan_(std::move(plan)) {}

// Open moments are resolved again after each frame against the events seen so far. One that
// resolves to frame 120 while frame 100 ends is dropped and asked for again until 120 is reached.
void MomentPlanner::AfterFrame(std::uint64_t frame) {
  watcher_.AfterFrame(frame);
  for (std::size_t i = 0; i < moments_.size(); ++i) {
    if (frames_[i]) continue;
    try {
      frames_[i] = ResolveMoment(moments_[i], watcher_.events());
    } catch (const MomentError& e) {
      // Reported once: the moment counts as known so that the session can end.
      Platform::Log::Error(fmt::format("moments: {}", e.what()));
      // Frame 0 is a placeholder that fills the slot so that done() can turn true; failed_ keeps
      // Finish from writing it to a plan.
      frames_[i] = 0;
      failed_ = true;
    }
    // A moment before the frames seen is planned at once; one after waits for its frame, so
    // that its digest is the bus up to it.
    if (frames_[i] && *frames_[i] > frame) frames_[i].reset();
  }
}

bool MomentPlanner::done() const {
  return std::all_of(frames_.begin(), frames_.end(), [](const auto& f) { return f.has_value(); });
}

bool MomentPlanner::Finish(std::uint64_t frames) {
  bool ok = !failed_;
  std::optional<std::uint64_t> pause;
  for (std::size_t i = 0; i < moments_.size(); ++i) {
    if (!frames_[i])
      Platform::Log::Error(fmt::format("moments: '{}' ({}) never came in {} frames",
                                       moments_[i].label, moments_[i].when, frames));
    else if (moments_[i].kind == Moment::Kind::Pause)
      pause = frames_[i];
    ok = ok && frames_[i].has_value();
  }
  // This needs a second pass because the list may name the pause after the moments it cuts off. A
  // shot on the pause frame itself passes: with a pause at 300, 300 is accepted and 301 refused.
  if (pause)
    for (std::size_t i = 0; i < moments_.size(); ++i)
      if (frames_[i] && moments_[i].kind != Moment::Kind::Pause && *frames_[i] > *pause) {
        Platform::Log::Error(fmt::format(
            "moments: '{}' ({}) comes after the pause (frame {} after {}); the game stands "
            "still from the pause on",
            moments_[i].label, moments_[i].when, *frames_[i], *pause));
        ok = false;
      }
  if (!ok) return false;
  std::vector<PlannedShot> plan;
  for (std::size_t i = 0; i < moments_.size(); ++i)
    plan.push_back({.frame = *frames_[i],
                    .pause = moments_[i].kind == Moment::Kind::Pause,
                    .digest = watcher_.DigestAt(*frames_[i]),
                    .label = moments_[i].label});
  std::ofstream out(plan_, std::ios::binary | std::ios::trunc);
  out << FormatPlan(plan);
  // Closing flushes the buffer, so a write that fails late, such as on a full disk, shows in the
  // stream state tested next.
  out.close();
  if (!out) {
    Platform::Log::Error(fmt::format("--moments-out: cannot write '{}'", plan_.string()));
    return false;
  }
  for (const PlannedShot& shot : plan)
    Platform::Log::Info(fmt::format("moments: '{}' at frame {}", shot.label, shot.frame));
  return true;
}

// Presses Esc for one frame when asked, on top of what the wrapped source gives.
class ShotTaker::PauseInput final : public Platform::InputSource {
 public:
  // Keeps a reference to the taker's pressEscape_, so the taker must stay alive and in place for
  // as long as this source is sampled.
  PauseInput(std::unique_ptr<Platform::InputSource> inner, bool& press)
      : inner_(std::move(inner)), press_(press) {}
  void Sample(Platform::InputState& state) override {
    // The inner source goes first so that the Esc set below overrides what it gave for that key.
    if (inner_) inner_->Sample(state);
    if (press_) {
      state.SetKey(Platform::KeyCode::Escape, true);
      press_ = false;
      release_ = true;
    } else if (release_) {
      state.SetKey(Platform::KeyCode::Escape, false);
      release_ = false;
    }
  }

 private:
  std::unique_ptr<Platform::InputSource> inner_;
  bool& press_;
  bool release_ = false;
};

ShotTaker::ShotTaker(std::vector<PlannedShot> plan, std::filesystem::path folder)
    : plan_(std::move(plan)), folder_(std::move(folder)), takenShots_(plan_.size(), false) {}

// Two digits are the least width, not a limit: index 0 gives 01.png and index 99 gives 100.png.
std::filesystem::path ShotTaker::ShotFile(const std::filesystem::path& folder, std::size_t index) {
  return folder / fmt::format("{:02}.png", index + 1);
}

std::unique_ptr<Platform::InputSource> ShotTaker::WrapInput(
    std::unique_ptr<Platform::InputSource> source) {
  return std::make_unique<PauseInput>(std::move(source), pressEscape_);
}

void ShotTaker::Take(std::size_t index, std::uint64_t frame, Platform::RenderSystem* renderer) {
  // Marked before anything can fail, so that done() is still reached and Finish does not report
  // the same shot again as not reached.
  takenShots_[index] = true;
  ++taken_;
  const PlannedShot& shot = plan_[index];
  Platform::FrameImage image;
  if (!renderer || !renderer->drawsPixels() || !renderer->CaptureFrame(image)) {
    Platform::Log::Error(fmt::format(
        "--shots-at: '{}' (frame {}): nothing was drawn to save; shots need --offscreen or a "
        "window",
        shot.label, frame));
    failed_ = true;
    return;
  }
  const std::filesystem::path file = ShotFile(folder_, index);
  try {
    Platform::WritePng(image, file);
    Platform::Log::Info(
        fmt::format("shots: '{}' (frame {}) saved to {}", shot.label, frame, file.string()));
  } catch (const std::exception& e) {
    Platform::Log::Error(fmt::format("--shots-at: '{}': {}", shot.label, e.what()));
    failed_ = true;
  }
}

void ShotTaker::AfterFrame(std::uint64_t frame, Platform::RenderSystem* renderer, bool paused) {
  watcher_.AfterFrame(frame);
  // The wait is handled before the plan is scanned, so the frame that asks for the pause does not
  // count towards it. With Esc asked for after frame 300, frames 301 to 310 count 1 to 10, and 311
  // gives up unless the game is paused by then.
  if (pauseWait_ >= 0) {
    const auto index = static_cast<std::size_t>(pauseWait_);
    if (paused) {
      pauseWait_ = -1;
      Take(index, frame, renderer);
    } else if (++pauseFrames_ > kPauseWaitFrames) {
      pauseWait_ = -1;
      takenShots_[index] = true;
      ++taken_;
      failed_ = true;
      Platform::Log::Error(
          fmt::format("--shots-at: '{}': the game did not pause within {} "
                      "frames of Esc",
                      plan_[index].label, kPauseWaitFrames));
    }
  }
  for (std::size_t i = 0; i < plan_.size(); ++i) {
    const PlannedShot& shot = plan_[i];
    if (takenShots_[i] || shot.frame != frame) continue;
    if (watcher_.digest() != shot.digest) {
      Platform::Log::Error(fmt::format(
          "--shots-at: '{}' (frame {}): the game went otherwise than planned (bus digest "
          "{:016x}, planned {:016x}); the plan was made with other assets, seed or options",
          shot.label, frame, watcher_.digest(), shot.digest));
      // A mismatch does not stop the shot: the picture is still taken, but Finish will return
      // false.
      failed_ = true;
    }
    if (shot.pause) {
      // Esc reaches the game when the source made by WrapInput is next sampled. The shot stays
      // untaken until a paused frame comes or the wait runs out.
      pressEscape_ = true;
      pauseWait_ = static_cast<int>(i);
      pauseFrames_ = 0;
    } else {
      Take(i, frame, renderer);
    }
  }
}

bool ShotTaker::Draws(std::uint64_t frame) const {
  if (pauseWait_ >= 0 || pressEscape_) return true;
  for (std::size_t i = 0; i < plan_.size(); ++i)
    if (!takenShots_[i] && plan_[i].frame == frame) return true;
  return false;
}

bool ShotTaker::Finish() {
  for (std::size_t i = 0; i < plan_.size(); ++i)
    if (!takenShots_[i]) {
      Platform::Log::Error(fmt::format("--shots-at: '{}' (frame {}) was not reached",
                                       plan_[i].label, plan_[i].frame));
      failed_ = true;
    }
  return !failed_;
}

}  // namespace Quorvel::Devtools
