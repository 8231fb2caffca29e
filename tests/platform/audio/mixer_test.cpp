// The mixer: delays, pitch, loops, muting, voice stealing; the synthesiser's notes; the bound
// on what the recording back end keeps.

#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/synth.h"

namespace Quorvel::Platform {
namespace {

// At the default rate of 1000 a sample lasts one millisecond, so in a 1000 Hz mixer at pitch 1
// each clip sample fills one output frame and the expected indices can be read straight from the
// times.
std::shared_ptr<const AudioClip> Constant(float value, int samples, int rate = 1000) {
  return std::make_shared<const AudioClip>(
      AudioClip{.name = "c", .sampleRate = rate, .samples = std::vector<float>(samples, value)});
}

// The buffer holds one float per frame. Voices keep their position between calls, so a test can
// mix in several steps.
std::vector<float> Mixed(Mixer& m, int frames) {
  std::vector<float> out(frames);
  m.Mix(out.data(), frames);
  return out;
}

TEST(MixerTest, ADelayedOneShotStartsLateAndEndsFreeingItsVoice) {
  Mixer m(1000);
  // The 0.005 s delay is 5 frames at 1000 Hz, so the 10 samples fill frames 5 to 14 and frame 15
  // is silent again.
  m.Play(Constant(0.5f, 10), {.volume = 1, .pitch = 1, .delay = 0.005f, .loop = false});
  const auto out = Mixed(m, 20);
  EXPECT_EQ(out[4], 0.0f);
  EXPECT_FLOAT_EQ(out[5], 0.5f);
  EXPECT_FLOAT_EQ(out[14], 0.5f);
  EXPECT_EQ(out[15], 0.0f);
  EXPECT_EQ(m.activeVoices(), 0);
}

TEST(MixerTest, PitchResamplesAndVoicesSumWithinLimits) {
  Mixer m(2000);  // the clip at 1000 Hz plays each sample twice at pitch 1
  m.Play(Constant(0.7f, 10), {.pitch = 1});
  // At pitch 2 this voice uses one clip sample per output frame and lasts 10 frames, while the
  // first lasts 20. Frames 0 to 9 would sum to 1.4 and are held to 1, frames 10 to 19 carry 0.7,
  // and later ones are silent.
  m.Play(Constant(0.7f, 10), {.pitch = 2});
  const auto out = Mixed(m, 30);
  EXPECT_FLOAT_EQ(out[0], 1.0f) << "held to the limit";
  EXPECT_FLOAT_EQ(out[15], 0.7f) << "the octave-up voice has ended at 10 samples";
  EXPECT_EQ(out[25], 0.0f);
}

TEST(MixerTest, LoopsRunUntilStoppedAndMutingKeepsThemGoing) {
  Mixer m(1000);
  const VoiceId music = m.Play(Constant(0.25f, 4), {.loop = true});
  EXPECT_FLOAT_EQ(Mixed(m, 100)[99], 0.25f);
  m.SetMuted(true);
  EXPECT_EQ(Mixed(m, 10)[5], 0.0f);
  EXPECT_EQ(m.activeVoices(), 1);
  m.SetMuted(false);
  m.Stop(music);
  EXPECT_EQ(m.activeVoices(), 0);
  EXPECT_EQ(Mixed(m, 10)[5], 0.0f);
}

TEST(MixerTest, WhenAllVoicesAreBusyTheOneShotNearestItsEndMakesRoom) {
  Mixer m(1000);
  // Each clip is one sample longer than the last and nothing has been mixed yet, so the first
  // voice is the one nearest its end.
  for (int i = 0; i < Mixer::kVoices; ++i) m.Play(Constant(0.01f, 100 + i), {});
  EXPECT_NE(m.Play(Constant(0.01f, 50), {}), 0u);
  EXPECT_EQ(m.activeVoices(), Mixer::kVoices);
}

TEST(SynthTest, ANoteLastsItsTimeAtItsPitch) {
  const AudioClip clip = Synth("A", 8000)
                             .Note({.wave = Wave::Square,
                                    .startHz = 100,
                                    .endHz = 100,
                                    .seconds = 0.5f,
                                    .at = 0.25f,
                                    .attack = 0,
                                    .release = 0})
                             .Build();
  EXPECT_NEAR(clip.seconds(), 0.75f, 1e-3f);
  EXPECT_EQ(clip.samples[100], 0.0f) << "silent before the note starts";
  int signChanges = 0;
  // The note starts at sample 0.25 * 8000 = 2000. Starting at 2001 compares only samples within
  // the note, so the step out of the silence is not counted as a crossing.
  for (std::size_t i = 2001; i < clip.samples.size(); ++i)
    if ((clip.samples[i] > 0) != (clip.samples[i - 1] > 0)) ++signChanges;
  EXPECT_NEAR(signChanges, 100, 2) << "100 Hz over 0.5 s: 50 cycles, 100 crossings";
}

TEST(RecordingAudioBackendTest, KeepsTheLatestRequestsInOrderWithinABound) {
  RecordingAudioBackend recording;
  const std::size_t plays = 10 * RecordingAudioBackend::kKept + 7;
  for (std::size_t i = 0; i < plays; ++i) {
    recording.Play(nullptr, {});
    recording.Stop(static_cast<VoiceId>(i + 1));
  }
  const auto& played = recording.played();
  // The size may lie anywhere between kKept and twice that, so the recorder is free to drop old
  // entries in batches.
  ASSERT_GE(played.size(), RecordingAudioBackend::kKept);
  ASSERT_LE(played.size(), 2 * RecordingAudioBackend::kKept);
  EXPECT_EQ(played.back().voice, plays);
  // Voice numbers without a gap show that entries are dropped from the old end only.
  for (std::size_t i = 1; i < played.size(); ++i)
    EXPECT_EQ(played[i].voice, played[i - 1].voice + 1);
  EXPECT_LE(recording.stopped().size(), 2 * RecordingAudioBackend::kKept);
  EXPECT_EQ(recording.stopped().back(), plays);
}

}  // namespace
}  // namespace Quorvel::Platform
