#pragma once
// The OpenGL 3.3 core back end. Draws each frame into its own frame buffer of the frame's
// size (offscreen surfaces do not resize, and captures read from it), then presents it
// letterboxed into the window.
//
// Repeated meshes are instanced: items with the same material and mesh are drawn in one call
// with their model matrices in a per-instance buffer. When shadows are on, the opaque casters
// near enough to the view are first drawn into the sun's depth map (one call a batch, depth
// only, with each mesh's coarse triangles), which the lit shaders then read. A dense mesh small
// on screen is drawn with its coarse triangles too. Opaque batches go first, then the sky,
// then the transparent ones (a material whose "_Color" alpha is below 1) far to near, blended,
// then the particles (one instanced call). The underwater pass, when asked for, redraws the
// scene through its tint; the canvas comes last, over everything, in its draw order.

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/gl/gl_program.h"
#include "platform/render/gl/gl_resources.h"
#include "platform/render/gl/gl_shadow_map.h"
#include "platform/render/render_backend.h"
#include "platform/render/shadow_fit.h"

namespace Quorvel::Platform {

struct MaterialProperty;
struct ShaderSource;

class GlRenderBackend final : public RenderBackend {
 public:
  // Needs a current OpenGL 3.3 core context. `target` may be nullptr (capture only).
  explicit GlRenderBackend(PresentTarget* target);
  ~GlRenderBackend() override;

  std::string_view name() const override { return "opengl"; }
  bool drawsPixels() const override { return true; }
  void RenderFrame(const FrameDescription& frame) override;
  void Present() override;
  bool ReadPixels(FrameImage& out) override;
  void Finish() override { glFinish(); }
  const RenderStats& stats() const override { return stats_; }

  // The program of a material's shader name; an unknown name draws with "Standard" and is
  // warned about once.
  const GlProgram& ProgramFor(std::string_view shaderName);

 private:
  struct Program {
    std::unique_ptr<GlProgram> gl;
    const ShaderSource* source = nullptr;
    // Its skinned twin, once looked up (SkinnedProgram); the map's entries do not move.
    struct Program* skinned = nullptr;
    bool skinnedLookedUp = false;
  };
  // How an item is drawn: whole, or with its mesh's coarse triangles (small on screen).
  enum class Shown : char { Full, Coarse };
  struct Batch {
    const Material* material;
    const Mesh* mesh;
    const GlProgram* program;
    bool transparent;
    float depth;  // distance from the eye of its nearest instance
    int first;    // into instanceMatrices_
    int count;
    const std::vector<glm::mat4>* joints = nullptr;  // a skinned item: drawn alone, with these
    Shown shown = Shown::Full;
  };

  Program& ProgramEntry(std::string_view shaderName);
  // The skinned twin of a program (the same fragment shader, the skinned vertex shader), or
  // nullptr when its vertex shader has none.
  Program* SkinnedProgram(Program& program);
  // The joints an item is drawn with: nullptr for a mesh that is not skinned or has more joints
  // than a shader takes, or when the item gives too few.
  static const std::vector<glm::mat4>* JointsToDraw(const DrawItem& item);
  void BindMaterial(const Program& program, const Material* material);
  void SetFrameUniforms(const GlProgram& program, const FrameDescription& frame) const;
  void DrawSky(const FrameDescription& frame);
  void BuildBatches(const FrameDescription& frame);
  // Picks the casters of the sun's shadow from the opaque batches: their matrices follow the
  // frame's in instanceMatrices_, one shadow batch per mesh.
  void BuildShadowBatches(const FrameDescription& frame);
  void DrawShadowMap(const FrameDescription& frame);
  void UploadInstances();
  void DrawBatches(const FrameDescription& frame, std::vector<Batch>::const_iterator begin,
                   std::vector<Batch>::const_iterator end);
  void DrawParticles(const FrameDescription& frame);
  void DrawUnderwater(const FrameDescription& frame);
  void DrawCanvas(const FrameDescription& frame);
  // A back-end pass's program ("UiImage", "Particle", "Underwater").
  Program& PassProgram(std::string_view name);
  // Grows a stream buffer to hold `bytes` and fills it with a fresh store.
  static void Stream(GLuint buffer, GLsizeiptr& capacity, const void* data, GLsizeiptr bytes);
  // Waits until no more than kFramesInFlight earlier frames are still being drawn. Nothing
  // else paces an offscreen run (no buffer swap): the software rasteriser would queue every
  // frame's work and streamed buffers, about a megabyte a frame. One frame drawing while the
  // next is described keeps both threads busy; a second costs ~15 MB of queued work.
  void LimitFramesInFlight();

  static constexpr std::size_t kFramesInFlight = 1;

  PresentTarget* target_;
  std::unordered_map<std::string, Program> programs_;
  std::vector<std::string> warnedShaders_;
  GlMeshCache meshes_;
  GlTextureCache textures_;
  GlFramebuffer framebuffer_;
  GLuint instanceBuffer_ = 0;
  GLsizeiptr instanceCapacity_ = 0;
  GLuint emptyVao_ = 0;
  GLuint particleVao_ = 0, particleBuffer_ = 0;
  GLsizeiptr particleCapacity_ = 0;
  GLuint uiVao_ = 0, uiBuffer_ = 0;
  GLsizeiptr uiCapacity_ = 0;
  GlFramebuffer postSource_;       // the scene copied for the underwater pass to read
  std::vector<int> order_;         // indices into the frame's items, sorted into batches
  std::vector<float> distances_;   // per item: from the eye to its bounds' centre
  std::vector<char> transparent_;  // of each item, worked out once a frame
  std::vector<Shown> shown_;       // of each item
  std::vector<glm::mat4> instanceMatrices_;
  std::vector<Batch> batches_;
  struct ShadowCaster {
    const Mesh* mesh;
    int instance;  // into instanceMatrices_
    const std::vector<glm::mat4>* joints;
  };
  std::vector<ShadowCaster> shadowCasters_;
  std::vector<Batch> shadowBatches_;
  GlShadowMap shadowMap_;
  ShadowFit shadowFit_;
  bool shadowsOn_ = false;  // this frame
  RenderStats stats_;
  std::uint64_t frame_ = 0;
  std::array<GLsync, kFramesInFlight> frameFences_{};  // by frame_ % kFramesInFlight
  // Per-frame ambient, from the sky material's colours.
  glm::vec3 ambientSky_{0.6f}, ambientEquator_{0.5f}, ambientGround_{0.3f};
  glm::vec3 fogColor_{0.8f};
};

}  // namespace Quorvel::Platform
