// Input recordings: what is written reads back frame for frame, and every damaged file is
// refused with the line that is wrong.

#include "devtools/input_recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/test_engine.h"

namespace Quorvel::Testing {
namespace {

using Platform::InputState;
using Platform::KeyCode;
using Quorvel::Devtools::InputRecordingError;
using Quorvel::Devtools::ParseInputRecording;

constexpr std::string_view kHeader = "quorvel-input 1\nseed 42\nscreen 540 960\nassets 0.1.0-ab\n";

std::string WithFrames(std::string_view frames) {
  return std::string(kHeader) + std::string(frames);
}
// The same in the version that records a stick.
std::string V2(std::string_view frames) {
  std::string text = WithFrames(frames);
  // Overwrites the one character after "quorvel-input ", turning version 1 into 2 and leaving the
  // line numbers as they were.
  text[std::string_view("quorvel-input ").size()] = '2';
  return text;
}

TEST(InputRecording, WhatTheRecorderWritesReadsBackFrameForFrame) {
  TempDir dir;
  std::vector<InputState> frames(6);
  frames[1].pointerHeld = true;
  frames[1].pointerPosition = {270.125f, 288.0f};
  frames[2] = frames[1];
  frames[2].pointerPosition.x = 1.0f / 3.0f;  // needs every digit to read back the same
  frames[2].SetKey(KeyCode::Space, true);
  frames[2].SetKey(KeyCode::D, true);
  // The pointer is up again but keeps its place, so this frame is written as a release.
  frames[3].pointerPosition = frames[2].pointerPosition;
  frames[4].SetKey(KeyCode::Down, true);
  // An exact binary fraction, -7/16, so its text is short; the 1/3 in the next frame is not exact
  // and tests the digits.
  frames[4].stick = -0.4375f;
  frames[5].stick = 1.0f / 3.0f;
  const auto file = dir.path() / "run.qin";
  {
    // The seed is the largest 64-bit unsigned value, which a signed or floating-point path would
    // not bring back. The block ends the recorder's life before the file is read; the test writes
    // no 'end' line itself, and the reader refuses a file without one.
    Quorvel::Devtools::InputRecorder recorder(file, {.seed = 18446744073709551615ull,
                                                     .screenWidth = 540,
                                                     .screenHeight = 960,
                                                     .assetVersion = "0.1.0-1a2b3c4d"});
    for (const InputState& f : frames) recorder.Add(f);
  }
  const Quorvel::Devtools::InputRecording rec = Quorvel::Devtools::ReadInputRecording(file);
  EXPECT_EQ(rec.header.seed, 18446744073709551615ull);
  EXPECT_EQ(rec.header.screenWidth, 540);
  EXPECT_EQ(rec.header.screenHeight, 960);
  EXPECT_EQ(rec.header.assetVersion, "0.1.0-1a2b3c4d");
  ASSERT_EQ(rec.frames.size(), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(rec.frames[i].pointerHeld, frames[i].pointerHeld) << i;
    EXPECT_EQ(rec.frames[i].pointerPosition, frames[i].pointerPosition) << i;
    EXPECT_EQ(rec.frames[i].keys, frames[i].keys) << i;
    EXPECT_EQ(rec.frames[i].stick, frames[i].stick) << i;
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // The phase is D on the first held frame, H while the pointer stays down and U on the release.
  // Keys are joined with '+', a lone '-' means none, and a stick at rest adds no field, so this
  // line stops after the '-'.
  EXPECT_NE(text.str().find("\n1 D 270.125 288 -\n"), std::string::npos) << text.str();
  // 0.33333334 is short, yet it reads back as the same float as 1/3.
  EXPECT_NE(text.str().find(" H 0.33333334 288 Space+D\n"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\n3 U "), std::string::npos);
  EXPECT_NE(text.str().find(" Down -0.4375\n"), std::string::npos) << text.str();
}

TEST(InputRecording, RecordingsOfTheFirstVersionStillRead) {
  const auto rec = ParseInputRecording(WithFrames("0 D 1 2 PadLeft\n1 U 1 2 -\nend 2\n"), "t");
  EXPECT_EQ(rec.header.version, 1);
  ASSERT_EQ(rec.frames.size(), 2u);
  EXPECT_TRUE(rec.frames[0].key(KeyCode::PadLeft));
  // The first version has no stick field, so the stick reads as 0.
  EXPECT_EQ(rec.frames[0].stick, 0.0f);
}

// The comments stand before the header and, indented, between header and frames. Blank lines after
// 'end' are also accepted, unlike the frame line in the AfterEnd case.
TEST(InputRecording, CommentsBlankLinesAndCarriageReturnsAreIgnored) {
  const auto rec = ParseInputRecording(
      "# a session\r\nquorvel-input 1\r\n\r\nseed 1\nscreen 16 16\nassets a\n  # frames\n"
      "0 D 1 2 A\n1 U 1 2 -\nend 2\n\n",
      "t");
  ASSERT_EQ(rec.frames.size(), 2u);
  EXPECT_TRUE(rec.frames[0].pointerHeld);
  EXPECT_TRUE(rec.frames[0].key(KeyCode::A));
}

struct Damage {
  // Becomes the end of the test's name, so it has to be unique and made of letters and digits.
  const char* name;
  std::string text;
  // Only a part of the message, usually the file, the line number and the start of the reason.
  const char* error;  // expected in the message
};

class DamagedRecording : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedRecording, IsRefusedNamingTheLine) {
  try {
    ParseInputRecording(GetParam().text, "run.qin");
    FAIL() << "accepted";
  } catch (const InputRecordingError& e) {
    // Only InputRecordingError is caught, so an error of another type also fails the test.
    EXPECT_NE(std::string(e.what()).find(GetParam().error), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedRecording,
    ::testing::Values(
        Damage{"Empty", "", "run.qin:1: empty"},
        Damage{"NotARecording", "P3\n540 960\n", "run.qin:1: not an input recording"},
        Damage{"OtherVersion", "quorvel-input 3\n", "run.qin:1: format version '3'"},
        Damage{"NoVersion0", "quorvel-input 0\n", "run.qin:1: format version '0'"},
        Damage{"StickInVersion1", WithFrames("0 - 0 0 - 0.5\n"), "run.qin:5: a frame line is"},
        Damage{"StickTooFar", V2("0 - 0 0 - 1.5\n"), "run.qin:5: stick '1.5'"},
        Damage{"StickAtRest", V2("0 - 0 0 - 0\n"), "run.qin:5: stick '0'"},
        Damage{"StickNotANumber", V2("0 - 0 0 - nan\n"), "run.qin:5: stick 'nan'"},
        Damage{"HeaderCut", "quorvel-input 1\nseed 4\n",
               "run.qin:3: truncated: the header has no 'screen'"},
        Damage{"HeaderOutOfOrder", "quorvel-input 1\nscreen 5 5\n",
               "run.qin:2: expected the header line 'seed'"},
        Damage{"BlankAssetVersion", "quorvel-input 1\nseed 4\nscreen 540 960\nassets \r\r\n",
               "run.qin:4: expected 'assets' with 1 value"},
        Damage{"NegativeSeed", "quorvel-input 1\nseed -4\n", "run.qin:2: seed '-4'"},
        Damage{"HugeScreen", "quorvel-input 1\nseed 4\nscreen 99999 960\n",
               "run.qin:3: screen side '99999'"},
        Damage{"NoEnd", WithFrames("0 - 0 0 -\n1 D 3 3 -\n"),
               "run.qin:7: truncated after 2 frames"},
        Damage{"CutMidLine", WithFrames("0 - 0 0 -\n1 D 3"), "run.qin:6: a frame line is"},
        Damage{"FrameGap", WithFrames("0 - 0 0 -\n2 - 0 0 -\n"),
               "run.qin:6: expected frame 1, found '2'"},
        Damage{"HeldWithoutDown", WithFrames("0 H 0 0 -\n"),
               "run.qin:5: pointer 'H' cannot follow"},
        Damage{"DownTwice", WithFrames("0 D 0 0 -\n1 D 0 0 -\n"),
               "run.qin:6: pointer 'D' cannot follow"},
        Damage{"BadPhase", WithFrames("0 X 0 0 -\n"), "run.qin:5: pointer 'X'"},
        Damage{"NotANumber", WithFrames("0 - 1e999 0 -\n"), "run.qin:5: pointer position"},
        Damage{"Infinity", WithFrames("0 - inf 0 -\n"), "run.qin:5: pointer position"},
        Damage{"UnknownKey", WithFrames("0 - 0 0 Space+Q\n"), "run.qin:5: unknown key 'Q'"},
        Damage{"EmptyKey", WithFrames("0 - 0 0 Space+\n"), "run.qin:5: unknown key ''"},
        Damage{"WrongCount", WithFrames("0 - 0 0 -\nend 5\n"), "run.qin:6: 'end 5' does not match"},
        Damage{"AfterEnd", WithFrames("end 0\n0 - 0 0 -\n"),
               "run.qin:6: text after the 'end' line"},
        Damage{"LongLine", WithFrames("0 - 0 0 -\n#" + std::string(1024, 'x') + "\nend 1\n"),
               "run.qin:6: a line longer than 1024 bytes"},
        Damage{"TooLarge", std::string(Quorvel::Devtools::kMaxRecordingBytes + 1, '\n'),
               "run.qin: larger than 67108864 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes `lines` lines of `width` bytes (a comment each) between a header and an end line.
std::filesystem::path WriteCommentedRecording(const std::filesystem::path& file, std::size_t lines,
                                              std::size_t width) {
  // Binary mode keeps the bytes as written, so the file sizes worked out below hold.
  std::ofstream out(file, std::ios::binary);
  out << kHeader;
  // '#', width - 2 letters and the carriage return make width bytes; the newline written after
  // them adds one more on disk.
  const std::string comment = "#" + std::string(width - 2, 'c') + "\r";
  for (std::size_t i = 0; i < lines; ++i) out << comment << '\n';
  // The comments are not frames, so the count is 0.
  out << "end 0\n";
  return file;
}

// Returns the message of a refused file, or "accepted"; an error of another type passes through to
// the test.
std::string ReadError(const std::filesystem::path& file) {
  try {
    Quorvel::Devtools::ReadInputRecording(file);
  } catch (const InputRecordingError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(InputRecording, FilesAndLinesPastTheLimitsAreRefusedWithoutReadingOn) {
  TempDir dir;
  // At the limits: a line of 1024 bytes before its carriage return, a file just under the cap.
  const std::size_t width = Quorvel::Devtools::kMaxRecordingLineBytes + 1;
  // A line takes 1025 bytes plus its newline, 1026 in all. The header has 55 bytes and "end 0"
  // with its newline 6; the 8 set aside leave 2 spare. That gives 67108801 / 1026 = 65408 lines
  // and a file of 67108669 bytes, 195 under the limit.
  const std::size_t fitting =
      (Quorvel::Devtools::kMaxRecordingBytes - kHeader.size() - 8) / (width + 1);
  EXPECT_NO_THROW(Quorvel::Devtools::ReadInputRecording(
      WriteCommentedRecording(dir.path() / "full.qin", fitting, width)));
  // One more line adds 1026 bytes, which puts the file 831 bytes over the limit.
  EXPECT_EQ(ReadError(WriteCommentedRecording(dir.path() / "large.qin", fitting + 1, width)),
            (dir.path() / "large.qin").string() + ": larger than 67108864 bytes: not an input " +
                "recording");
  EXPECT_EQ(ReadError(WriteCommentedRecording(dir.path() / "wide.qin", 3, width + 1)),
            (dir.path() / "wide.qin").string() + ":5: a line longer than 1024 bytes: not an " +
                "input recording");
  // A device without an end is refused at its first line, not read until memory runs out.
  EXPECT_EQ(ReadError("/dev/zero"),
            "/dev/zero:1: a line longer than 1024 bytes: not an input recording");
  // The system's own reason is added to the message when a path exists but cannot be read as a
  // file.
  EXPECT_EQ(ReadError(dir.path()), dir.path().string() + ": cannot be read: Is a directory");
}

TEST(InputRecording, AMissingFileIsNamed) {
  EXPECT_THROW(
      try {
        Quorvel::Devtools::ReadInputRecording("/nonexistent/run.qin");
      } catch (const InputRecordingError& e) {
        // The message is checked here because EXPECT_THROW looks only at the type.
        EXPECT_STREQ(e.what(), "/nonexistent/run.qin: cannot be read");
        // Without throwing again, the outer EXPECT_THROW would see no exception and fail.
        throw;
      },
      InputRecordingError);
}

}  // namespace
}  // namespace Quorvel::Testing
