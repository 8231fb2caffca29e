#include "platform/tween/inline_action.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>

namespace Quorvel::Platform {
namespace {

// Each case: an action whose capture holds `token`; the capture must be released exactly when
// the action is, wherever it is kept.
TEST(InlineActionTest, RunsMovesAndReleasesItsCaptureInPlaceOrBoxed) {
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> weak = token;
  auto small = [weak] { ++*weak.lock(); };
  auto large = [token, pad = std::array<char, 64>{}] { *token += 1 + pad[0]; };
  static_assert(InlineAction::kFits<decltype(small)>);
  static_assert(!InlineAction::kFits<decltype(large)>);

  {
    InlineAction a = small;
    InlineAction b = large;
    EXPECT_EQ(token.use_count(), 3);  // token, `large` and the boxed copy
    a();
    b();
    EXPECT_EQ(*token, 2);

    InlineAction moved = std::move(b);
    EXPECT_FALSE(b);
    ASSERT_TRUE(moved);
    moved();
    InlineAction c = std::move(a);
    c();
    EXPECT_EQ(*token, 4);
    EXPECT_EQ(token.use_count(), 3);

    c = std::move(moved);  // the small one goes, the boxed one moves in
    c();
    EXPECT_EQ(*token, 5);
    c = nullptr;
    EXPECT_FALSE(c);
    EXPECT_EQ(token.use_count(), 2);  // only `large` is left
  }
  EXPECT_EQ(token.use_count(), 2);
}

TEST(InlineActionTest, EmptyFunctionsMakeEmptyActions) {
  EXPECT_FALSE(InlineAction());
  EXPECT_FALSE(InlineAction(nullptr));
  EXPECT_FALSE(InlineAction(std::function<void()>()));
  void (*none)() = nullptr;
  EXPECT_FALSE(InlineAction(none));

  int calls = 0;
  std::function<void()> held = [&calls] { ++calls; };
  InlineAction wrapped = held;
  ASSERT_TRUE(wrapped);
  wrapped();
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace Quorvel::Platform
