#pragma once
// GloblePanel: the coin counter, always visible. It keeps the stored coin total and the coins
// of the current run, shows one of them, bursts coin icons out of a spawn point and flies them
// into the counter's icon, shows the run's multiplied coins after a success and banks them
// (saved under "QRVCoin") when the player moves on.

#include "core/coroutine/routine.h"
#include "core/message/msg.h"
#include "platform/gui/text.h"
#include "platform/scene/game_object.h"
#include "platform/scene/ref.h"
#include "ui/ui_component.h"

namespace Quorvel::UIFramework {

class GloblePanel : public UIComponent {
 public:
  Platform::Ref<Platform::GameObject> Coin2D;
  Platform::Ref<Platform::Transform> CreateCoinPoint;
  Platform::Ref<Platform::Transform> CoinPoint;
  Platform::Ref<Platform::Text> Count;
  Platform::Ref<Platform::Text> GetCount;
  int CoinCount = 0;
  int Get = 0;

  // A banking flight shows at most this many coins.
  static constexpr int kMaxFlyingCoins = 100;
  // Reward bonus for the x10 board.
  static constexpr int kTopBoardBonus = 100;

  void Awake() override;

  // The timed sequences: `count` coins born one per pass, then flown in one per pass; and
  // the reward shown 3 s after a success.
  std::unique_ptr<Coroutine::Routine> CreateCoin(int count);
  std::unique_ptr<Coroutine::Routine> DelaySuccess(int multiplier);

 private:
  void GetCoin(const Message::Msg& msg);
  void ShowGet(const Message::Msg& msg);
  void ShowAll(const Message::Msg& msg);
  void Success(const Message::Msg& msg);

  void ShowTotal();
  Platform::GameObject& RewardGroup() const;
};

}  // namespace Quorvel::UIFramework
