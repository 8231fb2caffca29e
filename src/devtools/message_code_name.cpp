/*
 * Maps message codes to their names with one switch, keeping no state. The trace writes these
 * strings out, so changing a spelling changes its output.
 */
#include "devtools/message_code_name.h"

namespace Quorvel::Devtools {

std::string_view MessageCodeName(int code) {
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
      // An empty literal rather than a default string_view, whose data() would be null and break
      // callers that use it as a C string.
      return "";
  }
}

}  // namespace Quorvel::Devtools
