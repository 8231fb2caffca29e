/*
 * Drives one track object through three stages: a first look at creation, refreshes on request,
 * and contact with the player. ShowItem and LevelChange read the way from the game manager each
 * time they run, so a change of way shows only after they are called again. Contact reports
 * through the message bus first and then takes the object off the track. The item type selects the
 * branch in each of these methods, and a type that is not handled there does nothing.
 */
#include "world/object_behaviour.h"

#include <algorithm>
#include <string>

#include "core/message/message_manager.h"
#include "flow/config.h"
#include "flow/game_manager.h"
#include "platform/physics/collider.h"
#include "world/object_pool.h"

namespace Quorvel::Behaviour {

using Enum::MessageType;
using Enum::Way;
using Message::MessageManager;
using Platform::GameObject;
using Platform::MissingReferenceError;
using Platform::ParticleSystem;
using Platform::Ref;
using Platform::Transform;

namespace {

Way CurrentWay() { return Manager::GameManager::Instance().way; }

GameObject& Require(const Ref<GameObject>& ref, const GameObject& owner, std::string_view list) {
  GameObject* go = ref.get();
  if (!go)
    throw MissingReferenceError("ObjectBehaviour on '" + owner.name() + "': an entry of " +
                                std::string(list) + " is missing");
  return *go;
}

}  // namespace

// Zero agrees with neither way. For example, 5 agrees with Fly only and -5 with Swim only, while a
// pickup of 0 gets WrongColor in both.
bool ObjectBehaviour::Agrees(int value, Way way) {
  return (way == Way::Fly && value > 0) || (way == Way::Swim && value < 0);
}

void ObjectBehaviour::OnCreate() {
  if (IsPickup()) {
    // The tint at creation follows the configured default way, not the game manager's current one;
    // ShowItem corrects it later.
    PlayFX(Agrees(point, Data::Config::DefaultWay()) ? RightColor : WrongColor);
    // Starts at 1 because curIndex starts at 0: entry 0 keeps its authored state as the look on
    // show.
    for (std::size_t i = 1; i < Items.size(); ++i)
      Require(Items[i], gameObject(), "Items").SetActive(false);
  } else if (IsGate() && !ChooseDoor) {
    Transform* holder = transform().Find("DoorImage");
    if (!holder)
      throw MissingReferenceError("gate '" + gameObject().name() + "' has no child 'DoorImage'");
    DoorImage = holder;
    // All stage images start off and CurImage stays empty until the first LevelChange picks one.
    for (Transform* image : holder->children()) image->gameObject().SetActive(false);
  }
}

void ObjectBehaviour::ShowItem() {
  const Way way = CurrentWay();
  if (IsPickup()) {
    PlayFX(Agrees(point, way) ? RightColor : WrongColor);
  } else if (IsGate()) {
    // With point 10 this shows BirdGroup in Fly and FishGroup in Swim; with -10 it is the other
    // way round.
    if (Agrees(point, way))
      ShowDoor(BirdGroup, FishGroup);
    else
      ShowDoor(FishGroup, BirdGroup);
  }
}

void ObjectBehaviour::ShowDoor(const std::vector<Ref<GameObject>>& shows,
                               const std::vector<Ref<GameObject>>& hides) {
  // The order decides for an object listed in both groups: it ends switched off.
  for (const auto& go : shows) go.Require().SetActive(true);
  for (const auto& go : hides) go.Require().SetActive(false);
}

void ObjectBehaviour::PlayFX(const glm::vec4& color) {
  ParticleSystem* root = FX.get();
  if (!root)
    throw MissingReferenceError("pickup '" + gameObject().name() + "' has no FX effect root");
  root->gameObject().GetComponentsInChildren(fxScratch_);
  for (ParticleSystem* fx : fxScratch_)
    fx->SetStartColor({color.r, color.g, color.b, fx->startColor().a});
}

void ObjectBehaviour::LevelChange(int level) {
  if (IsPickup()) {
    if (Items.empty())
      throw std::out_of_range("pickup '" + gameObject().name() + "' has no looks in Items");
    // With three looks `last` is 2, so level 5 shows entry 2, and a further rise returns early
    // without touching the objects.
    const int last = static_cast<int>(Items.size()) - 1;
    const int target = std::min(level, last);
    if (target == curIndex) return;
    Require(Items.at(static_cast<std::size_t>(curIndex)), gameObject(), "Items").SetActive(false);
    Require(Items.at(static_cast<std::size_t>(target)), gameObject(), "Items").SetActive(true);
    // Updated only after both entries were found, so a missing target throws with curIndex still
    // naming the old look.
    curIndex = target;
  } else if (IsGate() && !ChooseDoor) {
    if (Transform* shown = CurImage.get()) shown->gameObject().SetActive(false);
    const int n = std::min(level + 1, 3);
    // Image names carry the sign of the agreement: level 0 gives "1" on an agreeing gate, and
    // level 4 is capped to give "-3" on a disagreeing one. The way is read here, so the image
    // needs a new LevelChange after the way changes.
    const std::string name = std::to_string(Agrees(point, CurrentWay()) ? n : -n);
    Transform* image = DoorImage.Require().Find(name);
    if (!image)
      throw MissingReferenceError("gate '" + gameObject().name() + "' has no image '" + name +
                                  "' under DoorImage");
    CurImage = image;
    image->gameObject().SetActive(true);
  }
}

void ObjectBehaviour::OnTriggerEnter(Platform::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  MessageManager& bus = MessageManager::Instance();
  if (IsCoin()) {
    bus.SendMsg(static_cast<int>(MessageType::GetCoin));
    Manager::ObjectPool::Instance().DestoryGameObject(gameObject());
  } else if (IsGate()) {
    // A choosing gate sends its raw point, whose sign names the way. Other gates flip the sign
    // outside Fly, so point 10 is sent as 10 in Fly and as -10 in Swim.
    if (ChooseDoor)
      bus.SendMsg(static_cast<int>(MessageType::ChooseWay), point);
    else
      bus.SendMsg(static_cast<int>(MessageType::GetItem),
                  CurrentWay() == Way::Fly ? point : -point);
    // Switching off the parent also takes the sibling gates out of play, so one group cannot be
    // used twice. A gate without a parent stays on.
    if (Transform* group = transform().parent()) group->gameObject().SetActive(false);
  } else if (IsPickup()) {
    // Unlike a gate's value, a pickup's point is sent with its sign unchanged in either way.
    bus.SendMsg(static_cast<int>(MessageType::GetItem), point);
    Manager::ObjectPool::Instance().DestoryGameObject(gameObject());
  }
}

}  // namespace Quorvel::Behaviour
