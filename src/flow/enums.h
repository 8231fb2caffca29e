#pragma once
// The game's closed vocabularies. Their numbers are part of the message protocol (they travel
// on the bus as plain integers) and never change.

#include <cstdint>

namespace Quorvel::Enum {

// The way a run commits to.
enum class Way : std::int32_t { Fly = 201, Swim = 202 };

// The run state; also message codes.
enum class PlayState : std::int32_t {
  Wait = 101,
  Walk = 102,
  EndWait = 103,
  Fly = 104,
  Swim = 105,
  Fail = 106,
  Success = 107,
  End = 108,
};

// The kind of an object on the track.
enum class ItemType : std::int32_t { Item = 901, Door = 902, Coin = 903 };

// General message codes.
enum class MessageType : std::int32_t {
  ChooseWay = 1,
  GetItem = 2,
  GetForword = 3,
  GetCoin = 4,
  UpdateUIPos = 5,
  ReachEnd = 6,
  AfterEnd = 7,
  Cost = 8,
  NextLevel = 9,
  ReTry = 10,
};

// Animation message codes.
enum class AniamtionMsg : std::int32_t {
  AnimationFly = 801,
  AnimationSwim = 802,
  AnimationCha = 803,
};

}  // namespace Quorvel::Enum
