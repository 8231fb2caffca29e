#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/coroutine/coroutine_manager.h"

namespace Quorvel::Coroutine {
namespace {

// A routine whose steps are given as a function of the step number (0, 1, ...).
class Scripted final : public Routine {
 public:
  using Script = std::function<bool(Scripted& self, int step)>;
  explicit Scripted(Script script) : script_(std::move(script)) {}
  using Routine::PauseOn;
  using Routine::PauseOnValue;

 protected:
  bool MoveNext() override { return script_(*this, step_++); }

 private:
  Script script_;
  int step_ = 0;
};

class SchedulerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The scheduler is process-wide: leave it empty for the next test. Dropped, not run out:
    // a routine left running may count into the test body's locals, which are gone by now.
    manager().Clear();
  }
  static CoroutineManager& manager() { return CoroutineManager::Instance(); }
  // Runs one pass and counts it.
  void Pass() {
    ++pass;
    manager().UpdateCoroutine();
  }
  // Starts a routine that pauses on `wait` and notes the pass it paused in and the one it
  // continued in.
  std::shared_ptr<Coroutine> StartWaiting(std::function<std::unique_ptr<IWait>()> wait,
                                          int* pausedIn, int* continuedIn) {
    return manager().Start(std::make_unique<Scripted>([=, this](Scripted& self, int step) {
      if (step == 0) {
        *pausedIn = pass;
        self.PauseOn(wait());
        return true;
      }
      *continuedIn = pass;
      return false;
    }));
  }
  int pass = 0;
};

TEST_F(SchedulerTest, PassCountsOfDelays) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<IWait>()> wait;
    int passes;
  } cases[] = {
      {"0 s", [] { return std::make_unique<WaitForSeconds>(0.0f); }, 1},
      {"0.0025 s", [] { return std::make_unique<WaitForSeconds>(0.0025f); }, 1},
      {"0.1 s", [] { return std::make_unique<WaitForSeconds>(0.1f); }, 5},
      {"0.5 s", [] { return std::make_unique<WaitForSeconds>(0.5f); }, 25},
      {"1 s", [] { return std::make_unique<WaitForSeconds>(1.0f); }, 51},
      {"3 s", [] { return std::make_unique<WaitForSeconds>(3.0f); }, 151},
      {"-1 s", [] { return std::make_unique<WaitForSeconds>(-1.0f); }, 1},
      {"3 frames", [] { return std::make_unique<WaitForFrame>(3); }, 3},
      {"1 frame", [] { return std::make_unique<WaitForFrame>(1); }, 1},
      {"0 frames", [] { return std::make_unique<WaitForFrame>(0); }, 1},
      {"-2 frames", [] { return std::make_unique<WaitForFrame>(-2); }, 1},
  };
  for (const Case& c : cases) {
    int pausedIn = -1, continuedIn = -1;
    StartWaiting(c.wait, &pausedIn, &continuedIn);
    for (int i = 0; i < 200 && continuedIn < 0; ++i) Pass();
    EXPECT_EQ(continuedIn - pausedIn, c.passes) << c.name;
    EXPECT_EQ(manager().RunningCount(), 0u) << c.name;
  }
}

TEST_F(SchedulerTest, StartRunsNothingUntilTheNextPass) {
  int steps = 0;
  manager().Start(std::make_unique<Scripted>([&](Scripted&, int) {
    ++steps;
    return false;
  }));
  EXPECT_EQ(steps, 0);
  Pass();
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(manager().RunningCount(), 0u);
}

TEST_F(SchedulerTest, WaitsBehindARoutineThatEndsStillEndOnTime) {
  // The first routine ends in the same pass as the two waits behind it.
  int aPaused = -1, aContinued = -1, bPaused = -1, bContinued = -1, frontEnded = -1;
  manager().Start(std::make_unique<Scripted>([&](Scripted& self, int step) {
    if (step == 0) {
      self.PauseOn(std::make_unique<WaitForSeconds>(0.1f));
      return true;
    }
    frontEnded = pass;
    return false;
  }));
  StartWaiting([] { return std::make_unique<WaitForSeconds>(0.1f); }, &aPaused, &aContinued);
  StartWaiting([] { return std::make_unique<WaitForSeconds>(0.1f); }, &bPaused, &bContinued);
  for (int i = 0; i < 10; ++i) Pass();
  EXPECT_EQ(frontEnded, 6);
  EXPECT_EQ(aContinued, aPaused + 5);
  EXPECT_EQ(bContinued, bPaused + 5);
}

TEST_F(SchedulerTest, APauseOnAPlainValueOrOnNothingContinuesInTheNextPass) {
  std::vector<int> stepsAt;
  manager().Start(std::make_unique<Scripted>([&](Scripted& self, int step) {
    stepsAt.push_back(pass);
    if (step == 0) self.PauseOnValue();
    return step < 2;  // step 1 pauses on nothing
  }));
  for (int i = 0; i < 4; ++i) Pass();
  EXPECT_EQ(stepsAt, (std::vector<int>{1, 2, 3}));
}

TEST_F(SchedulerTest, StopOnAWaitingWrapperRemovesItAndForgetsTheMark) {
  int stepsAfterWait = 0;
  auto waiting = manager().Start(std::make_unique<Scripted>([&](Scripted& self, int step) {
    if (step == 0) {
      self.PauseOn(std::make_unique<WaitForFrame>(2));
      return true;
    }
    ++stepsAfterWait;
    return false;
  }));
  Pass();
  manager().Stop(waiting);
  EXPECT_EQ(manager().MarkedCount(), 1u);
  Pass();
  EXPECT_EQ(manager().RunningCount(), 0u);
  EXPECT_EQ(manager().MarkedCount(), 0u);
  for (int i = 0; i < 5; ++i) Pass();
  EXPECT_EQ(stepsAfterWait, 0);
  // A wrapper that has left the list gets no mark at all.
  manager().Stop(waiting);
  EXPECT_EQ(manager().MarkedCount(), 0u);
}

TEST_F(SchedulerTest, ARoutineStartedDuringAPassRunsItsFirstStepInThatPass) {
  int childFirstStep = -1;
  manager().Start(std::make_unique<Scripted>([&](Scripted&, int) {
    manager().Start(std::make_unique<Scripted>([&](Scripted&, int) {
      childFirstStep = pass;
      return false;
    }));
    return false;
  }));
  Pass();
  EXPECT_EQ(childFirstStep, 1);
}

TEST_F(SchedulerTest, AnEndedRoutineGivesItsMemoryBackForTheNext) {
  CoroutineManager::Reserve(4);
  const std::size_t small = BlockPool::FreeSmall();
  const std::size_t large = BlockPool::FreeLarge();
  const void* first = nullptr;
  for (int round = 0; round < 2; ++round) {
    auto routine = std::make_unique<Scripted>([](Scripted& self, int step) {
      self.PauseOnValue();
      return step == 0;
    });
    const void* at = routine.get();
    if (round == 0) first = at;
    EXPECT_EQ(at, first);  // the block the last one gave back
    manager().Start(std::move(routine));
    // The routine, its wrapper and its list node come from the reserve.
    EXPECT_EQ(BlockPool::FreeLarge(), large - 1);
    EXPECT_EQ(BlockPool::FreeSmall(), small - 2);
    Pass();
    Pass();
    EXPECT_EQ(manager().RunningCount(), 0u);
    EXPECT_EQ(BlockPool::FreeLarge(), large);
    EXPECT_EQ(BlockPool::FreeSmall(), small);
  }
}

// A list a routine keeps up to the huge block's size comes from the reserve and goes back.
TEST_F(SchedulerTest, AHugeBlockIsTakenFromTheReserveAndGivenBack) {
  BlockPool::Reserve(0, 0, 1);
  const std::size_t huge = BlockPool::FreeHuge();
  ASSERT_GE(huge, 1u);
  for (const std::size_t bytes : {BlockPool::kLargeBytes + 1, BlockPool::kHugeBytes}) {
    void* block = BlockPool::Take(bytes);
    EXPECT_EQ(BlockPool::FreeHuge(), huge - 1) << bytes;
    BlockPool::Give(block, bytes);
    EXPECT_EQ(BlockPool::FreeHuge(), huge) << bytes;
  }
  void* beyond = BlockPool::Take(BlockPool::kHugeBytes + 1);  // the heap's, as before
  EXPECT_EQ(BlockPool::FreeHuge(), huge);
  BlockPool::Give(beyond, BlockPool::kHugeBytes + 1);
  EXPECT_EQ(BlockPool::FreeHuge(), huge);
}

TEST_F(SchedulerTest, AStepThatRaisesSkipsTheRestOfThePassAndCountsAsEnded) {
  int behindSteps = 0;
  int raisingSteps = 0;
  manager().Start(std::make_unique<Scripted>([&](Scripted&, int) -> bool {
    ++raisingSteps;
    throw std::runtime_error("step failed");
  }));
  manager().Start(std::make_unique<Scripted>([&](Scripted&, int) {
    ++behindSteps;
    return behindSteps < 3;
  }));
  ++pass;
  EXPECT_THROW(manager().UpdateCoroutine(), std::runtime_error);
  EXPECT_EQ(behindSteps, 0);
  Pass();
  EXPECT_EQ(raisingSteps, 1);
  EXPECT_EQ(behindSteps, 1);
  EXPECT_EQ(manager().RunningCount(), 1u);
}

}  // namespace
}  // namespace Quorvel::Coroutine
