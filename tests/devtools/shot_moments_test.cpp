/*
 * Follows screenshot moments from text to frame numbers. ParseMoments turns each line into a label
 * and one or two event references, and ResolveMoment turns those into a frame once the events'
 * frames are known. FormatPlan and ParsePlan then carry planned shots as text and back. Both
 * parsers raise a MomentError for a line they cannot read.
 */
#include "devtools/shot_moments.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Quorvel::Devtools {
namespace {

using ::testing::HasSubstr;

TEST(MomentList, ReadsEveryFormOfWhen) {
  // Comment lines and blank lines give no moment, and spaces around a label are dropped. In
  // stage+3+30 the first sign belongs to the event's name and the second starts the offset; in
  // stage-2#2-5 the occurrence stands between the name and the offset.
  const std::vector<Moment> moments = ParseMoments(
      "# the sheet\n"
      "\n"
      "Start window: start\n"
      "  Stage +3 : stage+3+30\n"
      "Stage -2: stage-2#2-5\n"
      "Fly: mid-flight: mid launch land+4\n"
      "Pause window: pause walk#2+60\n",
      "list");
  ASSERT_EQ(moments.size(), 5u);
  EXPECT_EQ(moments[0].label, "Start window");
  EXPECT_EQ(moments[0].first.event, "start");
  EXPECT_EQ(moments[0].first.offset, 0);
  EXPECT_EQ(moments[1].label, "Stage +3");
  EXPECT_EQ(moments[1].first.event, "stage+3");
  EXPECT_EQ(moments[1].first.offset, 30);
  EXPECT_EQ(moments[2].first.event, "stage-2");
  EXPECT_EQ(moments[2].first.occurrence, 2);
  EXPECT_EQ(moments[2].first.offset, -5);
  EXPECT_EQ(moments[3].label, "Fly: mid-flight");  // the last colon ends the label
  EXPECT_EQ(moments[3].kind, Moment::Kind::Mid);
  EXPECT_EQ(moments[3].first.event, "launch");
  EXPECT_EQ(moments[3].second.event, "land");
  EXPECT_EQ(moments[3].second.offset, 4);
  EXPECT_EQ(moments[4].kind, Moment::Kind::Pause);
  EXPECT_EQ(moments[4].first.event, "walk");
  EXPECT_EQ(moments[4].first.occurrence, 2);
}

TEST(MomentList, RefusesBadLinesNamingTheLine) {
  struct Case {
    const char* text;
    const char* says;
  };
  // Occurrences count from 1, so #0 is refused, and a frame count has an upper limit that 200000
  // exceeds. Having the shape of an event is not enough either: stage+5 is refused where stage+3
  // is accepted.
  const Case cases[] = {
      {"a: start\nb start\n", "list:2: expected '<label>: <when>'"},
      {": start\n", "list:1: the label is empty"},
      {"a: start\na: walk\n", "list:2: the label 'a' is used twice"},
      {"a: jump\n", "list:1: 'jump' is not an event"},
      {"a: stage+5\n", "'stage+5' is not an event"},
      {"a: walk+x\n", "'x' is not a frame count"},
      {"a: walk+200000\n", "'200000' is not a frame count"},
      {"a: walk#0\n", "'0' is not an occurrence"},
      {"a: mid walk\n", "list:1: expected '<event>[#n][+-frames]'"},
      {"a: walk judge\n", "expected"},
      {"a: pause walk\nb: pause judge\n", "list:2: a second pause"},
      {"# only a comment\n", "list: no moments"},
  };
  for (const Case& c : cases) {
    try {
      ParseMoments(c.text, "list");
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const MomentError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.says)) << c.text;
    }
  }
}

TEST(MomentList, ResolvesOnceItsEventsHaveHappened) {
  const std::vector<Moment> m = ParseMoments(
      "walk: walk+40\n"
      "second walk: walk#2\n"
      "doors: way-40\n"
      "mid: mid launch land\n"
      "paused: pause walk#2+60\n",
      "list");
  // Maps an event's name to the frames on which it happened, in order of occurrence. A moment
  // whose event is absent is not an error; it just has no frame yet.
  EventFrames events;
  for (const Moment& moment : m) EXPECT_FALSE(ResolveMoment(moment, events)) << moment.label;
  events["walk"] = {2};
  events["way"] = {230};
  events["launch"] = {1400};
  // The walk began on frame 2, and 2 + 40 is 42.
  EXPECT_EQ(ResolveMoment(m[0], events), 42u);
  EXPECT_FALSE(ResolveMoment(m[1], events));  // one walk so far
  EXPECT_EQ(ResolveMoment(m[2], events), 190u);
  EXPECT_FALSE(ResolveMoment(m[3], events));  // not landed yet
  events["walk"].push_back(1750);
  events["land"] = {1601};
  EXPECT_EQ(ResolveMoment(m[1], events), 1750u);
  // Halfway between 1400 and 1601 is 1500.5, which is rounded down.
  EXPECT_EQ(ResolveMoment(m[3], events), 1500u);
  // The second walk came on frame 1750, and 1750 + 60 is 1810.
  EXPECT_EQ(ResolveMoment(m[4], events), 1810u);
}

TEST(MomentList, AMomentBeforeTheFirstFrameIsAnErrorNamingIt) {
  const std::vector<Moment> m = ParseMoments("too early: walk-5\n", "list");
  try {
    // 2 - 5 gives -3. It must be caught as a signed number, since an unsigned frame would wrap
    // round to a huge one.
    ResolveMoment(m[0], {{"walk", {2}}});
    FAIL() << "resolved before the first frame";
  } catch (const MomentError& e) {
    EXPECT_THAT(e.what(), HasSubstr("'too early' (walk-5) falls on frame -3"));
  }
}

TEST(ShotPlan, ReadsWhatItWrites) {
  // The digests test all 64 bits: one starts with a zero digit that must not be lost, the other
  // has its top bit set. The labels hold a comma and a colon, which must not split the line.
  const std::vector<PlannedShot> plan = {
      {.frame = 42, .pause = false, .digest = 0x0123456789abcdefull, .label = "Walk, stage 0"},
      {.frame = 1366, .pause = true, .digest = 0xfedcba9876543210ull, .label = "Pause: window"}};
  const std::vector<PlannedShot> read = ParsePlan(FormatPlan(plan), "plan");
  ASSERT_EQ(read.size(), plan.size());
  for (std::size_t i = 0; i < plan.size(); ++i) {
    EXPECT_EQ(read[i].frame, plan[i].frame);
    EXPECT_EQ(read[i].pause, plan[i].pause);
    EXPECT_EQ(read[i].digest, plan[i].digest);
    EXPECT_EQ(read[i].label, plan[i].label);
  }
}

TEST(ShotPlan, RefusesBadLinesNamingTheLine) {
  for (const char* text :
       {"42 shot 0123456789abcdef\n", "0 shot 0123456789abcdef a\n", "42 snap 0123456789abcdef a\n",
        "42 shot 0123 a\n", "42 shot 0123456789abcdeg a\n", "x shot 0123456789abcdef a\n"}) {
    try {
      // The comment line in front puts each bad line second, so the expected plan:2 also shows
      // that comments count in the numbering.
      ParsePlan(std::string("# plan\n") + text, "plan");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const MomentError& e) {
      EXPECT_THAT(e.what(), HasSubstr("plan:2: expected")) << text;
    }
  }
  // A plan without a single shot is an error, not an empty result.
  EXPECT_THROW(ParsePlan("# nothing\n", "plan"), MomentError);
}

}  // namespace
}  // namespace Quorvel::Devtools
