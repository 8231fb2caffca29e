/*
 * Checks the order in which Engine steps its systems, what a pause leaves out, and how systems are
 * looked up by type. The fixture adds three recorders that write to one shared log, so the log's
 * order is the order of the calls.
 */
#include "platform/kernel/engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backends/engine_backends.h"

namespace Quorvel::Platform {
namespace {

// Writes "<name>:<phase>" for every step it is given.
class Recorder : public EngineSystem {
 public:
  // Keeps a reference to the log, which therefore has to outlive the recorder.
  Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void Step(FramePhase phase) override {
    log_.push_back(name_ + ":" + std::to_string(static_cast<int>(phase)));
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};
// Lookup goes by exact type, so each recorder added needs a class of its own.
class First final : public Recorder {
  using Recorder::Recorder;
};
class Second final : public Recorder {
  using Recorder::Recorder;
};
class Third final : public Recorder {
  using Recorder::Recorder;
};
class NeverAdded final : public Recorder {
  using Recorder::Recorder;
};

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() : engine(Options(), EngineBackends{}) {
    // Phases are listed out of frame order here, so the test shows that the engine's order decides
    // and not this list's.
    first = &engine.AddSystem(std::make_unique<First>("first", log),
                              {FramePhase::Animation, FramePhase::Input});
    second = &engine.AddSystem(std::make_unique<Second>("second", log),
                               {FramePhase::Input, FramePhase::EndOfFrame});
    third = &engine.AddSystem(std::make_unique<Third>("third", log),
                              {FramePhase::Physics, FramePhase::Input, FramePhase::Render});
  }
  static EngineOptions Options() {
    EngineOptions options;
    // Without the registered systems, the three added below are the ones under test.
    options.registeredSystems = false;
    return options;
  }

  // Declared before the engine, so it is built first and destroyed last: the engine's systems
  // refer to it.
  std::vector<std::string> log;
  Engine engine;
  First* first = nullptr;
  Second* second = nullptr;
  Third* third = nullptr;
};

// Input 0, Physics 1, Animation 2, Render 3, EndOfFrame 4.
TEST_F(EngineTest, SystemsStepInFrameOrderAndWithinAPhaseInTheOrderTheyJoined) {
  engine.StepFixed();
  EXPECT_EQ(log, (std::vector<std::string>{"first:0", "second:0", "third:0", "third:1", "first:2",
                                           "third:3", "second:4"}));
  log.clear();
  engine.SetPaused(true);
  engine.StepFixed();
  // Paused, Physics and Animation drop out, while Input, Render and EndOfFrame still run.
  EXPECT_EQ(log,
            (std::vector<std::string>{"first:0", "second:0", "third:0", "third:3", "second:4"}));
}

TEST_F(EngineTest, SystemsAreFoundByTheirExactType) {
  EXPECT_EQ(engine.Find<First>(), first);
  EXPECT_EQ(engine.Find<Second>(), second);
  EXPECT_EQ(&engine.Get<Third>(), third);
  EXPECT_EQ(engine.Find<NeverAdded>(), nullptr);
  EXPECT_EQ(engine.Find<Recorder>(), nullptr);  // a base of them all is not one of them
  // Caught by hand, as the message must name the missing type.
  try {
    engine.Get<NeverAdded>();
    FAIL() << "Get of a system that is not running returned";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("NeverAdded"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace Quorvel::Platform
