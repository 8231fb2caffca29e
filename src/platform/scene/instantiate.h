#pragma once
// Instantiate: deep-clones an object tree into the active scene. Every component is copied
// through its declared fields; references that point inside the original tree are remapped to
// the clone, references outside it are kept. The clone is named after the original with
// "(Clone)" appended. Creation steps of the clone's components run before it returns,
// depth-first, each only if its object is active in the hierarchy at its turn.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/game_object.h"

namespace Quorvel::Platform {

class Scene;

// At the original's world placement, as a root object.
GameObject& Instantiate(const GameObject& original);
// As a root object at the given world placement.
GameObject& Instantiate(const GameObject& original, const glm::vec3& position,
                        const glm::quat& rotation);
// Under `parent`, keeping the original's local placement.
GameObject& Instantiate(const GameObject& original, Transform& parent);

// The building block: clones into `scene` without running creation steps (the caller
// brackets it with BeginBuild/EndBuild and calls Created).
GameObject& CloneTree(const GameObject& original, Scene& scene);

}  // namespace Quorvel::Platform
