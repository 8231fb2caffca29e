#pragma once
// Renderers of meshes: a mesh (by kind name, see mesh_kind.h) drawn with a material.
//
// sharedMaterial() is the material as assigned: changing it changes every renderer that
// shares it. material() gives this renderer its own copy the first time it is asked and that
// copy from then on, so only this renderer changes (a touched board blinks alone).
//
// Fields: "mesh" (a kind name, or a mesh of a model as "MODEL#NODE": the mesh of node NODE in
// the model asset MODEL, as in "Models/Runner#FinL"), "material" (a material asset path),
// "boundsSize" (the mesh's size in its own units; filled from the primitive when zero, set by
// whoever builds a road). SkinnedMeshRenderer draws body parts; it behaves the same and exists so
// that code can find skinned parts apart from plain meshes. When its mesh is a model's skinned
// mesh it is also posed: by the clip of the model named as the current state of the nearest
// Animator on its object or above, at that state's share of its clip (a walk cycle of the model
// takes as long as the state's clip, whatever the model's clip lasts). A frame drawn between two
// steps samples the clip between the two steps' times, as transforms are blended, so a clip
// stepped at 60 Hz and drawn at another rate moves smoothly.

#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/clip_sampling.h"
#include "platform/render/material.h"
#include "platform/render/mesh_kind.h"
#include "platform/render/step_pose.h"
#include "platform/scene/component_registry.h"

namespace Quorvel::Platform {

class Animator;
class AnimatorController;
class Mesh;
class Model;

class Renderer : public Component {
 public:
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  // Also drops an own copy made before.
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own copy; made from the shared material on the first call. Throws
  // MissingReferenceError naming the object when the renderer has no material.
  const std::shared_ptr<Material>& material();
  bool hasOwnMaterial() const { return ownCopy_; }
  // Makes room now for the own copy material() would make later (nothing else changes: the
  // renderer keeps drawing with the shared material), so that the first material() in play
  // copies into it without allocating.
  void ReadyOwnMaterial();

  // The mesh kind; throws std::invalid_argument naming the object for an unknown name.
  MeshKind meshKind() const;
  // The mesh kind, or none for an unknown name; looked up once per name, not per frame.
  std::optional<MeshKind> meshKindIfKnown() const;
  const std::string& meshName() const { return mesh_; }
  void SetMesh(MeshKind kind);
  // The model asset path and node name of a "MODEL#NODE" mesh name; false for other names.
  static bool SplitModelMesh(std::string_view name, std::string_view& model,
                             std::string_view& node);
  // The mesh's bounds size in its own units.
  glm::vec3 boundsSize() const;
  void SetBoundsSize(const glm::vec3& size) { boundsSize_ = size; }

  // Where the object stood when the last simulation step began (kept by the render system).
  StepPose& stepPose() { return stepPose_; }

  // A renderer that makes its own mesh (world-space text) draws that one, or nothing while it
  // has none, in place of the mesh its kind names. Asked only by frames that draw pixels.
  virtual bool makesOwnMesh() const { return false; }
  virtual const Mesh* OwnMesh() { return nullptr; }
  // The joint matrices this frame poses a skinned mesh of `model`'s node `node` with; nullptr:
  // its rest pose. `alpha` is how far the frame is drawn from the start of step `step` to where
  // it ended, as for the renderer's transform. Asked only by frames that draw pixels.
  virtual const std::vector<glm::mat4>* PoseJoints(const Model&, int, float /*alpha*/,
                                                   std::uint64_t /*step*/) {
    return nullptr;
  }
  // At the start of step `step`, while step poses are kept: whatever a posed renderer needs to
  // draw between this step's start and its end.
  virtual void KeepJointPose(std::uint64_t /*step*/) {}

  void Fields(FieldVisitor& v) override;

 protected:
  void OnFieldsLoaded() override {
    ownCopy_ = false;
    kindLookedUp_ = false;
    modelMesh_.reset();
    model_.reset();
    modelNode_ = -1;
  }
  // Enrol with the render system while enabled (render_system.cpp).
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  std::size_t renderSlot_ = SIZE_MAX;  // index in the render system's list (it keeps it)
  std::string mesh_ = "Cube";
  std::shared_ptr<Material> material_;
  std::shared_ptr<Material> spare_;  // room for the own copy (ReadyOwnMaterial)
  glm::vec3 boundsSize_{0.0f};
  bool ownCopy_ = false;
  StepPose stepPose_;
  // The kind of mesh_, valid while kindLookedUp_ (any field visit may rewrite mesh_).
  mutable std::optional<MeshKind> kind_;
  mutable bool kindLookedUp_ = false;
  // A model's mesh, once the render system has looked it up (render_system.cpp), with its
  // model and node.
  std::shared_ptr<const Mesh> modelMesh_;
  std::shared_ptr<const Model> model_;
  int modelNode_ = -1;
};

class MeshRenderer final : public Renderer {
  QUORVEL_COMPONENT(MeshRenderer)
};

class SkinnedMeshRenderer final : public Renderer {
  QUORVEL_COMPONENT(SkinnedMeshRenderer)

 public:
  const std::vector<glm::mat4>* PoseJoints(const Model& model, int node, float alpha,
                                           std::uint64_t step) override;
  void KeepJointPose(std::uint64_t step) override;

 private:
  // The nearest Animator on this object or above, or nullptr.
  const Animator* FindAnimator();

  std::vector<NodePose> pose_;
  std::vector<glm::mat4> joints_;
  // The animator's state and passes of its clip when step keptStep_ began.
  std::uint64_t keptStep_ = UINT64_MAX;
  const AnimatorController* keptController_ = nullptr;
  int keptState_ = -1;
  float keptPasses_ = 0;
};

}  // namespace Quorvel::Platform
