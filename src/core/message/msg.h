#pragma once
// Msg: one message as its listeners see it, a code and a boxed payload. One Msg is made per
// send and the same object goes to every listener of that send.

#include "core/message/box.h"

namespace Quorvel::Message {

class Msg {
 public:
  Msg(int type, Box data) : type_(type), data_(std::move(data)) {}

  int Type() const { return type_; }
  const Box& Data() const { return data_; }

 private:
  int type_;
  Box data_;
};

}  // namespace Quorvel::Message
