#include "platform/input/input.h"

#include "platform/app/system_registry.h"
#include "platform/input/scripted_input.h"

namespace Quorvel::Platform {

Input::Input(Engine&) : source_(std::make_unique<ScriptedInput>()) {}
Input::~Input() = default;

void Input::Step(FramePhase) {
  before_ = now_;
  source_->Sample(now_);
}

void Input::SetSource(std::unique_ptr<InputSource> source) {
  if (!source) throw std::invalid_argument("Input::SetSource: no source given");
  source_ = std::move(source);
}

ScriptedInput* Input::scripted() const { return dynamic_cast<ScriptedInput*>(source_.get()); }

QUORVEL_ENGINE_SYSTEM(Input, 100, FramePhase::Input);

}  // namespace Quorvel::Platform
