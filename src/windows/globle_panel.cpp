/*
 * Counts coins in two stores, Get for the current run and CoinCount for the saved total, and sends
 * coin icons to the counter. Awake finds the scene parts, builds the coin template and reserves
 * pool room; from then on messages drive the panel. One message, GetCoin, either adds a coin to
 * the run or banks the run, depending on the play state. Success starts a delayed step that
 * multiplies Get, and that step has to run before the banking message for the larger amount to
 * reach the total.
 */
#include "windows/globle_panel.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/coroutine/block_pool.h"
#include "core/coroutine/coroutine_manager.h"
#include "core/coroutine/delayed_call.h"
#include "core/extend.h"
#include "core/message/message_manager.h"
#include "core/saturating.h"
#include "core/save_extend.h"
#include "flow/config.h"
#include "flow/enums.h"
#include "flow/play_state_manager.h"
#include "platform/assets/texture.h"
#include "platform/gui/canvas.h"
#include "platform/gui/sprite.h"
#include "platform/tween/tweens.h"
#include "world/object_pool.h"

namespace Quorvel::UIFramework {

using Data::Config;
using Enum::MessageType;
using Enum::PlayState;
using Message::MessageManager;
using Platform::GameObject;
using Platform::Ref;
using Platform::Transform;
using Util::Tools::Extend;
using Util::Tools::SaveExtend;

namespace {

constexpr std::string_view kCoinTexture = "Coin";
constexpr std::string_view kRewardGroup = "GetCoin";
constexpr glm::vec3 kCoinScale(60, 60, 1);
constexpr float kBurstSeconds = 0.2f;
constexpr float kFlightSeconds = 1.0f;
constexpr float kFlightGapSeconds = 0.0025f;
// Coin icons flying at once during a walk (one for each coin touched in the last 1.2 s), with
// room to spare; the banking's icons come on top.
constexpr int kWalkCoinsInFlight = 24;
// Equal to SuccessPanel::kShowDelay, so the run's coins are multiplied at about the time the Next
// button appears. With a longer delay here, a quick press on Next would bank the unmultiplied
// coins.
constexpr float kRewardDelaySeconds = 3.0f;

// Born one coin per pass at the spawn point with a short burst outwards, then flown one per
// pass into the counter's icon and parked when it lands.
class CreateCoinRoutine final : public Coroutine::Routine {
 public:
  CreateCoinRoutine(Ref<Transform> from, Ref<Transform> to, Ref<GameObject> coin, int count)
      : from_(from), to_(to), coin_(coin), count_(count) {
    // A negative count is raised to 0 first, since the cast to size_t would turn it into a huge
    // size.
    coins_.reserve(static_cast<std::size_t>(std::max(count, 0)));
  }

 protected:
  // Handles at most one coin per call, with all births before the first flight. A count of 2 takes
  // two calls to create the coins, two to launch them, and a fifth returns false to end the
  // routine. A count of 0 or less ends on the first call.
  bool MoveNext() override {
    if (born_ < count_) {
      ++born_;
      Born();
      PauseOnValue();
      return true;
    }
    // Bounded by coins_.size(), not count_, because a coin the pool could not supply never enters
    // the list. A dead entry is passed over within the same call, without a wait.
    while (flown_ < coins_.size()) {
      Transform* coin = coins_[flown_++].get();
      if (!coin) continue;  // parked or destroyed meanwhile
      Fly(*coin);
      wait_ = Coroutine::WaitForSeconds(kFlightGapSeconds);
      PauseOn(wait_);
      return true;
    }
    return false;
  }

 private:
  void Born() {
    Transform& spawn = from_.Require();
    GameObject* coin = Manager::ObjectPool::Instance().CreateGameObject(coin_.Require());
    if (!coin) return;  // the pool has logged why; this coin is left out
    Extend::SetParent(*coin, spawn);
    coin->transform().SetLocalScale(kCoinScale);
    coins_.emplace_back(&coin->transform());
    // A pooled coin still carries the position where its last flight ended. Zero is the spawn
    // point only once the parent is set, so this has to follow SetParent.
    coin->transform().SetLocalPosition(glm::vec3(0));
    const glm::vec2 burst = Extend::RangeUIPos(spawn.localPosition());
    Platform::Tweens::LocalMove(coin->transform(), glm::vec3(burst, 0), kBurstSeconds);
  }

  // The target is a world position, as the coin stays a child of the spawn point while the icon
  // sits under another parent. It is read once at launch, so a later move of the icon does not
  // bend the flight.
  void Fly(Transform& coin) {
    // The callback holds a Ref instead of a pointer: a coin destroyed in mid-flight reads as null
    // and is not handed to the pool.
    Platform::Tweens::Move(coin, to_.Require().position(), kFlightSeconds)
        .OnComplete([landed = Ref<GameObject>(&coin.gameObject())] {
          if (GameObject* live = landed.get())
            Manager::ObjectPool::Instance().DestoryGameObject(*live);
        });
  }

  Ref<Transform> from_;
  Ref<Transform> to_;
  Ref<GameObject> coin_;
  int count_;
  int born_ = 0;
  std::size_t flown_ = 0;
  std::vector<Ref<Transform>, Coroutine::PoolAllocator<Ref<Transform>>> coins_;
  Coroutine::WaitForSeconds wait_;
};

}  // namespace

void GloblePanel::Awake() {
  UIComponent::Awake();

  MessageManager& bus = MessageManager::Instance();
  bus.RegisterListener(MessageType::GetCoin, Listener(&GloblePanel::GetCoin));
  bus.RegisterListener(PlayState::Walk, Listener(&GloblePanel::ShowGet));
  bus.RegisterListener(MessageType::NextLevel, Listener(&GloblePanel::ShowAll));
  bus.RegisterListener(MessageType::ReTry, Listener(&GloblePanel::ShowAll));
  bus.RegisterListener(PlayState::Success, Listener(&GloblePanel::Success));

  CreateCoinPoint = &ChildObject("CreateCoinPoint").transform();
  CoinPoint = &ChildObject("CoinPoint/Coin").transform();
  Count = &Child<Platform::Text>("CoinPoint/Count");
  GetCount = &Child<Platform::Text>("GetCoin/Text");

  auto texture = Extend::Load<Platform::Texture>(kCoinTexture);
  // Stops here with a clear message, since the sprite rectangle below reads the texture's size.
  if (!texture)
    throw Platform::MissingReferenceError("GloblePanel: no texture '" + std::string(kCoinTexture) +
                                          "'");
  GameObject& coin = GameObject::Create("Coin2D");
  auto& sprite = coin.AddComponent<Platform::Sprite>();
  sprite.SetSprite(
      texture,
      glm::vec4(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())),
      glm::vec2(0.5f));
  coin.SetLayer(Platform::kUiLayer);
  Coin2D = &coin;
  // Parked now, so that no coin touched in play copies one.
  Manager::ObjectPool::Instance().Reserve(coin, kMaxFlyingCoins + kWalkCoinsInFlight);
  // And their routines' memory, so a coin touched starts one without the heap, with the
  // list of a banking's coins; and the room for them all at the point they are born.
  Coroutine::CoroutineManager::Reserve(kWalkCoinsInFlight);
  // The routine reserves its whole coin list at once, and a banking passes at most
  // kMaxFlyingCoins. Raising that limit past what one block can hold fails the build here.
  static_assert(kMaxFlyingCoins * sizeof(Ref<Transform>) <= Coroutine::BlockPool::kHugeBytes);
  Coroutine::BlockPool::Reserve(0, 0, 2);
  CreateCoinPoint->ReserveChildren(static_cast<std::size_t>(CreateCoinPoint->childCount()) +
                                   kMaxFlyingCoins + kWalkCoinsInFlight);

  RewardGroup().SetActive(false);

  const int stored = SaveExtend::Get<int>(Config::QRVCoin, 1);
  CoinCount = stored == 1 ? 0 : stored;  // 1 is also what a missing total reads
  ShowTotal();
}

GameObject& GloblePanel::RewardGroup() const { return ChildObject(kRewardGroup); }

void GloblePanel::ShowTotal() { Count->SetText(Extend::ShortNumStr(std::to_string(CoinCount))); }

void GloblePanel::ShowGet(const Message::Msg&) { Count->SetText(std::to_string(Get)); }

// Runs on both a retry and the next level. After Next it first shows the total without the run's
// coins; the GetCoin message that follows banks them and refreshes the text.
void GloblePanel::ShowAll(const Message::Msg&) {
  RewardGroup().SetActive(false);
  ShowTotal();
}

// During the walk each message is one coin: Get goes from 7 to 8 and one icon flies. In other
// states it banks the run: with Get at 250 and a total of 1000, 100 icons fly, 1250 is saved and
// Get returns to 0.
void GloblePanel::GetCoin(const Message::Msg&) {
  Coroutine::CoroutineManager& scheduler = Coroutine::CoroutineManager::Instance();
  if (Manager::PlayStateManager::Instance().curState() == PlayState::Walk) {
    Get = Util::SaturatingAdd(Get, 1);
    scheduler.Start(CreateCoin(1));
    Count->SetText(std::to_string(Get));
    return;
  }
  // The cap limits only the icons; the full Get is added below. Get must be read here before it is
  // cleared.
  scheduler.Start(CreateCoin(std::min(Get, kMaxFlyingCoins)));
  CoinCount = Util::SaturatingAdd(CoinCount, Get);  // a full purse stays full
  SaveExtend::Save<int>(CoinCount, Config::QRVCoin);
  // Cleared so that a second banking message adds nothing to the total.
  Get = 0;
  ShowTotal();
}

// The message must carry the multiplier as an int.
void GloblePanel::Success(const Message::Msg& msg) {
  Coroutine::CoroutineManager::Instance().Start(DelaySuccess(msg.Data().As<int>()));
}

std::unique_ptr<Coroutine::Routine> GloblePanel::CreateCoin(int count) {
  return std::make_unique<CreateCoinRoutine>(CreateCoinPoint, CoinPoint, Coin2D, count);
}

std::unique_ptr<Coroutine::Routine> GloblePanel::DelaySuccess(int multiplier) {
  return std::make_unique<Coroutine::DelayedCall>(
      kRewardDelaySeconds, [self = WeakSelf<GloblePanel>(), multiplier] {
        auto panel = self.lock();
        if (!panel) return;
        // Changes Get itself and not just the text, because the later banking adds Get. With 30
        // coins, a multiplier of 3 gives 90, and 10 gives 300 plus the bonus of 100, so 400.
        panel->Get = Util::SaturatingMul(multiplier, panel->Get);
        if (multiplier == 10) panel->Get = Util::SaturatingAdd(panel->Get, kTopBoardBonus);
        panel->RewardGroup().SetActive(true);
        panel->GetCount->SetText(std::to_string(panel->Get));
      });
}

}  // namespace Quorvel::UIFramework
