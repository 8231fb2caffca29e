#include "devtools/message_log.h"

#include "core/message/message_manager.h"
#include "platform/app/clock.h"

namespace Quorvel::Test {

void MessageLog::Attach() {
  if (observer_ != 0) return;
  observer_ = Message::MessageManager::Instance().AddObserver(
      [this](const Message::Msg& msg) { Record(msg); });
}

void MessageLog::Detach() {
  if (observer_ == 0) return;
  Message::MessageManager::Instance().RemoveObserver(observer_);
  observer_ = 0;
}

void MessageLog::Record(const Message::Msg& msg) {
  Entry& e = ring_[count_ % kCapacity];
  e.frame = Platform::Time::frameCount();
  e.code = msg.Type();
  e.payload = msg.Data().ToString();
  ++count_;
}

const MessageLog::Entry& MessageLog::at(std::size_t i) const {
  const std::size_t first = count_ < kCapacity ? 0 : count_ % kCapacity;
  return ring_[(first + i) % kCapacity];
}

const char* CodeName(int code) {
  switch (code) {
    case 1:
      return "ChooseWay";
    case 2:
      return "GetItem";
    case 3:
      return "GetForword";
    case 4:
      return "GetCoin";
    case 5:
      return "UpdateUIPos";
    case 6:
      return "ReachEnd";
    case 7:
      return "AfterEnd";
    case 8:
      return "Cost";
    case 9:
      return "NextLevel";
    case 10:
      return "ReTry";
    case 101:
      return "Wait";
    case 102:
      return "Walk";
    case 103:
      return "EndWait";
    case 104:
      return "Fly";
    case 105:
      return "Swim";
    case 106:
      return "Fail";
    case 107:
      return "Success";
    case 108:
      return "End";
    case 801:
      return "AnimationFly";
    case 802:
      return "AnimationSwim";
    case 803:
      return "AnimationCha";
    default:
      return "?";
  }
}

}  // namespace Quorvel::Test
