// The game's windows, in declaration order, which is also the order the registry makes them
// and so the order they lie on the canvas (later ones on top). Kept in this one file so the
// order is fixed.
#include "ui/declared_class.h"
#include "ui/win_attribute.h"
#include "windows/globle_panel.h"
#include "windows/main_panel.h"
#include "windows/result_panels.h"
#include "windows/running_panel.h"

namespace {

using Quorvel::Attribute::WinAttribute;
using Quorvel::Enum::WinEnum;
using Quorvel::Enum::WinType;
namespace UI = Quorvel::UIFramework;

QUORVEL_DECLARE_CLASS(UI::SuccessPanel,
                      WinAttribute(WinEnum::Success, "UI/Complete", WinType::Normal));
QUORVEL_DECLARE_CLASS(UI::FailPanel, WinAttribute(WinEnum::Fail, "UI/Fail", WinType::Normal));
QUORVEL_DECLARE_CLASS(UI::GloblePanel, WinAttribute(WinEnum::Globle, "UI/Globle", WinType::Normal));
QUORVEL_DECLARE_CLASS(UI::MainPanel, WinAttribute(WinEnum::Main, "UI/Main", WinType::Normal));
QUORVEL_DECLARE_CLASS(UI::RunningPanel,
                      WinAttribute(WinEnum::Running, "UI/Running", WinType::Normal));

}  // namespace
