/*
 * Draws a described frame with OpenGL into an offscreen framebuffer, which Present then copies to
 * the window and ReadPixels to memory. RenderFrame groups the draw items into instanced batches,
 * adds the shadow casters' matrices to the same array and uploads it once, before either pass
 * draws. The shadow map comes first, then opaque meshes, sky, transparent meshes, particles, the
 * underwater pass and the canvas. Programs are compiled on first use and cached in one map. The
 * passes put back the depth, culling and blending switches they change, as those after them rely
 * on it.
 */
#include "platform/render/gl/gl_render_backend.h"

#include <algorithm>
#include <stdexcept>

#include "platform/log/log.h"
#include "platform/render/gl/gl_shader_library.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"

namespace Quorvel::Platform {
namespace {

constexpr std::uint64_t kKeepUnusedFrames = 600;
// Meshes with up to this many vertices receive the sun's shadow: cubes, planes, quads.
constexpr std::size_t kMostVerticesOfAShadedShape = 64;
// A mesh no taller than this on screen, in pixels, is drawn with its coarse triangles: their
// corners then stand at most a few pixels from the full mesh's outline.
constexpr float kMostPixelsOfACoarseShape = 32.0f;

// Reads a colour from a material by name. The fallback covers a null material, a missing property
// and one that is not a colour, so a frame without a sky still gets its ambient light.
glm::vec3 ColorOr(const Material* m, std::string_view name, glm::vec3 fallback) {
  if (!m) return fallback;
  const int i = m->FindProperty(name);
  return i >= 0 && m->properties()[static_cast<std::size_t>(i)].kind == MaterialPropertyKind::Color
             ? glm::vec3(m->ValueAt(i))
             : fallback;
}

// A material may keep its meshes out of the shadow map ("_CastShadows" 0), as clouds do.
bool CastsShadows(const Material& m) {
  const int i = m.FindProperty("_CastShadows");
  return i < 0 || m.properties()[static_cast<std::size_t>(i)].kind != MaterialPropertyKind::Float ||
         m.ValueAt(i).x != 0.0f;
}

// Decides whether an item is drawn in the blended pass: its built-in shader asks for blending, or
// its main colour's alpha is below 0.999. An alpha of 0.5 blends, while 1.0 with a little rounding
// error stays opaque.
bool IsTransparent(const Material& m) {
  if (const ShaderSource* source = FindBuiltinShader(m.shader()); source && source->blended)
    return true;
  const int i = m.FindProperty(Material::kMainColor);
  return i >= 0 &&
         m.properties()[static_cast<std::size_t>(i)].kind == MaterialPropertyKind::Color &&
         m.ValueAt(i).a < 0.999f;
}

}  // namespace

// Sets up the buffers and vertex arrays that do not depend on a mesh; a GL context must be
// current. A vertex array remembers the buffer bound at each glVertexAttribPointer call, so the
// buffer is bound first. Later uploads may resize its store, since the buffer's name stays the
// same.
GlRenderBackend::GlRenderBackend(PresentTarget* target) : target_(target) {
  auto text = [](GLenum what) {
    const GLubyte* s = glGetString(what);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  Log::Info("renderer: OpenGL " + text(GL_VERSION) + " on " + text(GL_RENDERER));
  glGenBuffers(1, &instanceBuffer_);
  glGenVertexArrays(1, &emptyVao_);

  // Particles: per-instance centre and size, then colour (see ParticleQuad).
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleBuffer_);
  glBindVertexArray(particleVao_);
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
  const auto particleStride = static_cast<GLsizei>(sizeof(ParticleQuad));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, particleStride,
                        reinterpret_cast<const void*>(offsetof(ParticleQuad, position)));
  // A divisor of 1 moves on once per instance, so the four corners of a quad share one
  // ParticleQuad.
  glVertexAttribDivisor(0, 1);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, particleStride,
                        reinterpret_cast<const void*>(offsetof(ParticleQuad, color)));
  glVertexAttribDivisor(1, 1);

  // Canvas vertices (see UiVertex).
  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiBuffer_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiBuffer_);
  const auto uiStride = static_cast<GLsizei>(sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride,
                        reinterpret_cast<const void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Programs are compiled when first drawn with: the start screen needs a third of them, and
  // each costs about a millisecond. The render tests compile every one.
}

// Deletes the objects made by hand; the programs go after this body, when the members are
// destroyed. Both steps call GL, so the context must stay current until the destructor has
// finished.
GlRenderBackend::~GlRenderBackend() {
  for (GLsync fence : frameFences_)
    if (fence) glDeleteSync(fence);
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteBuffers(1, &particleBuffer_);
  glDeleteVertexArrays(1, &particleVao_);
  glDeleteBuffers(1, &uiBuffer_);
  glDeleteVertexArrays(1, &uiVao_);
}

// Fetches a back-end shader's program, compiling it on first use. It shares programs_ with
// ProgramEntry but has no fallback to Standard. A compile or link failure throws out of the draw
// that asked, and nothing is cached.
GlRenderBackend::Program& GlRenderBackend::PassProgram(std::string_view name) {
  if (auto it = programs_.find(std::string(name)); it != programs_.end()) return it->second;
  const ShaderSource& source = BackEndShader(name);
  Program p{std::make_unique<GlProgram>(std::string(source.name), source.vertex, source.fragment),
            &source};
  return programs_.emplace(std::string(name), std::move(p)).first->second;
}

// Refills a buffer with this frame's data and leaves it bound to GL_ARRAY_BUFFER. Capacity only
// grows, at least doubling each time: from 1000 bytes a need of 1200 gives 2000, and a need of
// 3000 gives 3000.
void GlRenderBackend::Stream(GLuint buffer, GLsizeiptr& capacity, const void* data,
                             GLsizeiptr bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (bytes > capacity) capacity = std::max<GLsizeiptr>(bytes, capacity * 2);
  // A fresh store each frame, so the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data);
}

// Finds the program of a material's shader, compiling it on first use. An unknown name is warned
// about once and drawn with Standard; the name itself is not cached, so each later call repeats
// the search. Standard must remain a built-in shader, as without it the fallback would call itself
// forever.
GlRenderBackend::Program& GlRenderBackend::ProgramEntry(std::string_view shaderName) {
  if (auto it = programs_.find(std::string(shaderName)); it != programs_.end()) return it->second;
  const ShaderSource* source = FindBuiltinShader(shaderName);
  if (!source) {
    if (std::find(warnedShaders_.begin(), warnedShaders_.end(), shaderName) ==
        warnedShaders_.end()) {
      warnedShaders_.emplace_back(shaderName);
      Log::Warning("renderer: no shader named '" + std::string(shaderName) +
                   "'; drawing it with Standard");
    }
    return ProgramEntry("Standard");
  }
  Program p{
      std::make_unique<GlProgram>(std::string(source->name), source->vertex, source->fragment),
      source};
  return programs_.emplace(std::string(shaderName), std::move(p)).first->second;
}

// Gives the variant of a program that poses vertices by joints, or nullptr when its vertex shader
// has none. The flag is set before the search, so a negative answer is remembered too. The variant
// lives in programs_ under a key such as Standard#skinned, and the stored pointer needs that map
// to keep its entries in place as it grows.
GlRenderBackend::Program* GlRenderBackend::SkinnedProgram(Program& program) {
  if (program.skinnedLookedUp) return program.skinned;
  program.skinnedLookedUp = true;
  const std::string_view vertex = SkinnedVertexShader(program.source->vertex);
  if (vertex.empty()) return nullptr;
  const std::string key = program.gl->name() + "#skinned";
  Program p{std::make_unique<GlProgram>(key, vertex, program.source->fragment), program.source};
  program.skinned = &programs_.emplace(key, std::move(p)).first->second;
  return program.skinned;
}

// Returns the joints only when the mesh is skinned, its joint count is within kMaxSkinJoints and
// the item brings a matrix for each joint. Otherwise the item is drawn as a rigid mesh and may
// share a batch.
const std::vector<glm::mat4>* GlRenderBackend::JointsToDraw(const DrawItem& item) {
  if (!item.joints || !item.mesh->skinned() || item.mesh->jointCount() > kMaxSkinJoints ||
      item.joints->size() < static_cast<std::size_t>(item.mesh->jointCount()))
    return nullptr;
  return item.joints;
}

const GlProgram& GlRenderBackend::ProgramFor(std::string_view shaderName) {
  return *ProgramEntry(shaderName).gl;
}

// Sends the values shared by a frame's draws to the program, which must be in use. Set skips
// uniforms a program lacks, so one function serves sky, mesh and particle shaders alike.
void GlRenderBackend::SetFrameUniforms(const GlProgram& program,
                                       const FrameDescription& frame) const {
  const glm::mat4 viewProjection = frame.view.projection * frame.view.view;
  program.Set("uViewProjection", viewProjection);
  program.Set("uInverseViewProjection", glm::inverse(viewProjection));
  program.Set("uCameraPosition", frame.view.position);
  program.Set("uLightDirection", frame.light.direction);
  program.Set("uLightColor", frame.light.color * frame.light.intensity);
  program.Set("uAmbientSky", ambientSky_);
  program.Set("uAmbientEquator", ambientEquator_);
  program.Set("uAmbientGround", ambientGround_);
  program.Set("uTime", frame.time);
  const FogSettings& fog = frame.fog;
  // Fog with end <= start counts as off. Off is sent as 0, 1 and a greatest amount of 0, so the
  // range keeps a width of 1 rather than 0.
  const bool fogOn = fog.enabled && fog.end > fog.start;
  program.Set("uFogColor", fogColor_);
  program.Set("uFogRange",
              fogOn ? glm::vec3(fog.start, fog.end, fog.maxAmount) : glm::vec3(0.0f, 1.0f, 0.0f));
  const ShadowSettings& shadows = frame.shadows;
  program.Set("uShadowMatrix", shadowFit_.viewProjection);
  // Strength, texel size in the map, texel size in the world, and 80 per cent of the shadow
  // distance: a 1024 map and a distance of 50 give 1/1024 and 40. With shadows off the strength is
  // 0.
  program.Set("uShadow", shadowsOn_ ? glm::vec4(std::clamp(shadows.strength, 0.0f, 1.0f),
                                                1.0f / static_cast<float>(shadowMap_.resolution()),
                                                shadowFit_.texelWorldSize, shadows.distance * 0.8f)
                                    : glm::vec4(0.0f));
  program.Set("uShadowEnd", shadows.distance);
  program.Set("uShadowTaps", static_cast<float>(shadows.filterTaps));
}

// Loads a material's values into the program, which must be in use. Properties the program lacks
// are skipped, and the uniform's own type decides how many components of the value are sent. A
// null material leaves just the shader's defaults.
void GlRenderBackend::BindMaterial(const Program& program, const Material* material) {
  const GlProgram& gl = *program.gl;
  // Uniforms keep their values between draws: start every material from the defaults.
  for (const ShaderDefault& d : program.source->defaults)
    if (const GlProgram::Uniform* u = gl.Find(d.name))
      u->type == GL_FLOAT ? glUniform1f(u->location, d.value.x)
                          : glUniform4f(u->location, d.value.x, d.value.y, d.value.z, d.value.w);
  // Textures are collected by unit first, because samplers the material does not fill must be
  // bound as well; otherwise they would read whatever the previous draw left on the unit.
  const MaterialProperty* textureFor[8] = {};
  if (material)
    for (const MaterialProperty& p : material->properties()) {
      const GlProgram::Uniform* u = gl.Find(p.name);
      if (!u) continue;
      if (p.kind == MaterialPropertyKind::Texture) {
        if (u->textureUnit >= 0 && u->textureUnit < 8) textureFor[u->textureUnit] = &p;
      } else if (u->type == GL_FLOAT) {
        glUniform1f(u->location, p.value.x);
      } else if (u->type == GL_FLOAT_VEC4) {
        glUniform4f(u->location, p.value.x, p.value.y, p.value.z, p.value.w);
      } else if (u->type == GL_FLOAT_VEC3) {
        glUniform3f(u->location, p.value.x, p.value.y, p.value.z);
      }
    }
  for (int unit = 0; unit < gl.samplerCount() && unit < 8; ++unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    static const std::shared_ptr<Texture> kNone;
    glBindTexture(GL_TEXTURE_2D,
                  textures_.Get(textureFor[unit] ? textureFor[unit]->texture : kNone, frame_));
  }
  glActiveTexture(GL_TEXTURE0);
}

// Fills the pixels the opaque meshes left free. It must run after them for the depth test to
// reject covered pixels, and before the blended meshes, which mix with the colour behind them.
void GlRenderBackend::DrawSky(const FrameDescription& frame) {
  const Program& sky = ProgramEntry(frame.sky->shader());
  if (!sky.source->isSky()) return;  // a sky material on a mesh shader: the clear colour stays
  sky.gl->Use();
  SetFrameUniforms(*sky.gl, frame);
  BindMaterial(sky, frame.sky);
  // Drawn after the opaque scene at the far plane: the depth test skips every pixel the
  // scene already covers, which is most of the frame's lower half.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);  // the full-screen triangle winds the other way
  glDepthMask(GL_FALSE);
  // No vertex buffer is read, but a core context refuses to draw without a bound vertex array.
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
}

// Sorts the drawable items into batches that one instanced call can draw. Items without a mesh or
// material are left out. Each batch covers count matrices of instanceMatrices_ from first on, so
// sorting the batches later does not disturb the matrices.
void GlRenderBackend::BuildBatches(const FrameDescription& frame) {
  const std::vector<DrawItem>& items = *frame.items;
  order_.clear();
  distances_.resize(items.size());
  transparent_.resize(items.size());
  shown_.resize(items.size());
  // Pixels on screen per world unit of size at unit distance.
  const float pixelsPerUnit = frame.view.projection[1][1] * static_cast<float>(frame.height) * 0.5f;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const DrawItem& d = items[static_cast<std::size_t>(i)];
    if (!d.mesh || !d.material) continue;
    order_.push_back(i);
    transparent_[static_cast<std::size_t>(i)] = IsTransparent(*d.material);
    const glm::vec3 centre = glm::vec3(d.model * glm::vec4(d.mesh->bounds().center, 1.0f));
    const float distance = glm::distance(centre, frame.view.position);
    distances_[static_cast<std::size_t>(i)] = distance;
    const GlMesh& mesh = meshes_.Get(*d.mesh, instanceBuffer_, frame_);
    // The longest axis of the model matrix, so that size is the diameter of a sphere around the
    // bounds however unevenly the object is scaled.
    const float scale =
        std::max({glm::length(glm::vec3(d.model[0])), glm::length(glm::vec3(d.model[1])),
                  glm::length(glm::vec3(d.model[2]))});
    const float size = 2.0f * glm::length(d.mesh->bounds().extents) * scale;
    // With a 60 degree view and 1080 rows pixelsPerUnit is about 935: a mesh of size 1 covers
    // about 31 pixels at distance 30 and goes coarse, but about 32.3 at distance 29 and stays
    // full. Nearer than its own size the estimate means little, so the full mesh is kept.
    const bool small = mesh.coarseIndexCount != mesh.indexCount && distance > size &&
                       size / distance * pixelsPerUnit < kMostPixelsOfACoarseShape;
    shown_[static_cast<std::size_t>(i)] = small ? Shown::Coarse : Shown::Full;
  }
  // Instances of one batch near to far, so that the software rasteriser's depth test throws
  // away the hidden pixels of the far ones before they are shaded.
  auto key = [&](int i) {
    const DrawItem& d = items[static_cast<std::size_t>(i)];
    // False sorts before true, so opaque items come first. The material's address only serves to
    // bring equal ones together.
    return std::tuple(transparent_[static_cast<std::size_t>(i)] != 0, d.material, d.mesh->id(),
                      shown_[static_cast<std::size_t>(i)], distances_[static_cast<std::size_t>(i)]);
  };
  std::sort(order_.begin(), order_.end(), [&](int a, int b) { return key(a) < key(b); });

  instanceMatrices_.clear();
  batches_.clear();
  for (int i : order_) {
    const DrawItem& d = items[static_cast<std::size_t>(i)];
    const bool transparent = transparent_[static_cast<std::size_t>(i)] != 0;
    Batch* last = batches_.empty() ? nullptr : &batches_.back();
    const std::vector<glm::mat4>* joints = JointsToDraw(d);
    const Shown shown = shown_[static_cast<std::size_t>(i)];
    // An item joins the last batch only when both are opaque, neither has joints, and material,
    // mesh and detail match. Transparent items stay single so that they can be ordered by
    // distance; skinned ones because uJoints holds one pose per draw.
    if (!transparent && !joints && last && !last->transparent && !last->joints &&
        last->material == d.material && last->mesh == d.mesh && last->shown == shown) {
      ++last->count;
    } else {
      // Instances of a group arrive near to far, so the first one's distance is the batch's
      // nearest.
      batches_.push_back({d.material, d.mesh, nullptr, transparent,
                          distances_[static_cast<std::size_t>(i)],
                          static_cast<int>(instanceMatrices_.size()), 1, joints, shown});
    }
    instanceMatrices_.push_back(d.model);
  }
  // Opaque batches by their nearest instance, near to far; transparent ones far to near,
  // after every opaque one.
  auto firstTransparent =
      std::find_if(batches_.begin(), batches_.end(), [](const Batch& b) { return b.transparent; });
  // Near to far lets the depth test reject hidden pixels, while blending needs the far surfaces
  // drawn first: opaque depths 5, 2 become 2, 5 and transparent 3, 9 become 9, 3.
  std::stable_sort(batches_.begin(), firstTransparent,
                   [](const Batch& a, const Batch& b) { return a.depth < b.depth; });
  std::sort(firstTransparent, batches_.end(),
            [](const Batch& a, const Batch& b) { return a.depth > b.depth; });
}

// Picks the instances that can throw a shadow into view and appends their matrices to
// instanceMatrices_ in caster order. It reads batches_, so BuildBatches comes first, and the
// upload must wait until this is done.
void GlRenderBackend::BuildShadowBatches(const FrameDescription& frame) {
  shadowBatches_.clear();
  shadowCasters_.clear();
  shadowFit_ = FitShadowToView(frame.view, frame.light.direction, frame.shadows.distance,
                               frame.shadows.resolution, frame.shadows.casterReach);
  for (const Batch& b : batches_) {
    if (b.transparent) break;  // they come after every opaque batch
    const Program& p = ProgramEntry(b.material->shader());
    if (p.source->kind != ShaderKind::Mesh || !p.source->castsShadows || !CastsShadows(*b.material))
      continue;
    const Bounds& bounds = b.mesh->bounds();
    const float reach = glm::length(bounds.extents);
    for (int i = b.first; i < b.first + b.count; ++i) {
      const glm::mat4& model = instanceMatrices_[static_cast<std::size_t>(i)];
      const float scale =
          std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                    glm::length(glm::vec3(model[2]))});
      // Tests a sphere around the instance, its radius grown by the largest axis scale, against
      // the fitted shadow volume.
      if (shadowFit_.Touches(glm::vec3(model * glm::vec4(bounds.center, 1.0f)), reach * scale))
        shadowCasters_.push_back({b.mesh, i, b.joints});
    }
  }
  // Depth alone does not care for materials: one call per mesh.
  std::sort(shadowCasters_.begin(), shadowCasters_.end(),
            [](const ShadowCaster& a, const ShadowCaster& b) {
              return a.mesh->id() != b.mesh->id() ? a.mesh->id() < b.mesh->id()
                                                  : a.instance < b.instance;
            });
  for (const ShadowCaster& c : shadowCasters_) {
    // A skinned caster is posed by its own joints: alone in its batch.
    if (shadowBatches_.empty() || shadowBatches_.back().mesh != c.mesh || c.joints ||
        shadowBatches_.back().joints)
      shadowBatches_.push_back({nullptr, c.mesh, nullptr, false, 0,
                                static_cast<int>(instanceMatrices_.size()), 0, c.joints});
    // Casters of one mesh may lie apart in the colour pass, where materials split them, so each
    // matrix is copied to a fresh run at the end. With 10 matrices so far, casters 2 and 7 of one
    // mesh become 10 and 11: first 10, count 2.
    const glm::mat4 model = instanceMatrices_[static_cast<std::size_t>(c.instance)];
    instanceMatrices_.push_back(model);
    ++shadowBatches_.back().count;
  }
  stats_.shadowCasters = static_cast<int>(shadowCasters_.size());
}

// Renders the casters' depth from the light and leaves the result bound on kShadowMapUnit for the
// later passes. It can change framebuffer and viewport, so the caller sets its own afterwards.
void GlRenderBackend::DrawShadowMap(const FrameDescription& frame) {
  // The lit shaders' shadow sampler needs a depth map bound even when they do not read it.
  if (!shadowsOn_) shadowMap_.Ensure(std::max(shadowMap_.resolution(), 1));
  if (shadowsOn_) {
    shadowMap_.Ensure(frame.shadows.resolution);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowMap_.framebuffer());
    glViewport(0, 0, shadowMap_.resolution(), shadowMap_.resolution());
    // glClear skips the depth buffer while depth writes are off. The clear runs even without
    // casters, so last frame's shadows do not linger.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  if (shadowsOn_ && !shadowBatches_.empty()) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    Program& depth = PassProgram("ShadowDepth");
    const GlProgram* skinnedDepth = nullptr;
    const GlProgram* current = nullptr;
    // Both faces, so open meshes (planes, boards) throw shadows too; the slope-scaled offset
    // and the receivers' offset along their normals keep lit faces free of acne.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    for (const Batch& b : shadowBatches_) {
      if (b.joints && !skinnedDepth) skinnedDepth = SkinnedProgram(depth)->gl.get();
      const GlProgram* program = b.joints ? skinnedDepth : depth.gl.get();
      if (program != current) {
        current = program;
        current->Use();
        current->Set("uViewProjection", shadowFit_.viewProjection);
      }
      if (b.joints) current->Set("uJoints", b.joints->data(), b.mesh->jointCount());
      const GlMesh& mesh = meshes_.Get(*b.mesh, instanceBuffer_, frame_);
      glBindVertexArray(mesh.vao);
      glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
      // Attributes 3 to 6 are the matrix columns. OpenGL 3.3 has no first-instance argument, so
      // the pointers are moved to the batch's start instead: for first = 10, column 2 begins at 10
      // * 64 + 2 * 16 = 672 bytes. The mesh's vertex array is bound above because it stores these
      // pointers.
      for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(
                                  static_cast<std::size_t>(b.first) * sizeof(glm::mat4) +
                                  column * sizeof(glm::vec4))));
      // Depth alone: the mesh's coarse triangles, which throw the same shadow for less work.
      glDrawElementsInstanced(GL_TRIANGLES, mesh.coarseIndexCount, GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(mesh.coarseIndexOffset), b.count);
      ++stats_.drawCalls;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_CULL_FACE);
  }
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(GlProgram::kShadowMapUnit));
  glBindTexture(GL_TEXTURE_2D, shadowMap_.depthTexture());
  glActiveTexture(GL_TEXTURE0);
}

void GlRenderBackend::UploadInstances() {
  Stream(instanceBuffer_, instanceCapacity_, instanceMatrices_.data(),
         static_cast<GLsizeiptr>(instanceMatrices_.size() * sizeof(glm::mat4)));
}

// Draws the particles as camera-facing quads in a single call. Depth is tested but not written, so
// the scene hides them while they do not cut holes in each other. They are drawn in the order
// given, unsorted here.
void GlRenderBackend::DrawParticles(const FrameDescription& frame) {
  const std::vector<ParticleQuad>& particles = *frame.particles;
  const GlProgram& program = *PassProgram("Particle").gl;
  program.Use();
  SetFrameUniforms(program, frame);
  // The camera's right and up axes are the view matrix's first two rows.
  const glm::mat4& view = frame.view.view;
  program.Set("uCameraRight", glm::vec3(view[0][0], view[1][0], view[2][0]));
  program.Set("uCameraUp", glm::vec3(view[0][1], view[1][1], view[2][1]));
  Stream(particleBuffer_, particleCapacity_, particles.data(),
         static_cast<GLsizeiptr>(particles.size() * sizeof(ParticleQuad)));
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particleVao_);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles.size()));
  ++stats_.drawCalls;
  stats_.particles = static_cast<int>(particles.size());
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Redraws the finished scene through the underwater shader. A pass cannot read the framebuffer it
// draws into, so colour and depth are copied to postSource_ first. It runs before the canvas,
// which therefore stays untinted.
void GlRenderBackend::DrawUnderwater(const FrameDescription& frame) {
  postSource_.Ensure(frame.width, frame.height, true);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.id());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, postSource_.id());
  // Colour and depth: the pass reads how far each pixel is.
  glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, frame.width, frame.height,
                    GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id());
  const GlProgram& program = *PassProgram("Underwater").gl;
  program.Use();
  const UnderwaterLook& look = *frame.underwater;
  const glm::mat4 viewProjection = frame.view.projection * frame.view.view;
  program.Set("uInverseViewProjection", glm::inverse(viewProjection));
  program.Set("uCameraPosition", frame.view.position);
  program.Set("uTime", frame.time);
  program.Set("uTint", look.tint);
  program.Set("uStrength", look.strength);
  program.Set("uWaveAmplitude", look.waveAmplitude);
  program.Set("uWaveFrequency", look.waveFrequency);
  auto bind = [&](std::string_view sampler, GLuint texture) {
    const GlProgram::Uniform* u = program.Find(sampler);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u ? u->textureUnit : 0));
    glBindTexture(GL_TEXTURE_2D, texture);
  };
  bind("uSceneDepth", postSource_.depthTexture());
  bind("uScene", postSource_.colorTexture());
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++stats_.drawCalls;
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
}

// Draws the interface over the finished frame, in list order, so later draws cover earlier ones.
// Images use the UiImage shader; text uses its material's shader, or Text when there is no
// material or its shader is not a canvas one.
void GlRenderBackend::DrawCanvas(const FrameDescription& frame) {
  const UiDrawList& ui = *frame.ui;
  Stream(uiBuffer_, uiCapacity_, ui.vertices().data(),
         static_cast<GLsizeiptr>(ui.vertices().size() * sizeof(UiVertex)));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  // Colour blends as usual; the frame's own alpha stays opaque where it was.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(uiVao_);
  const glm::vec2 screen(static_cast<float>(frame.width), static_cast<float>(frame.height));
  const GlProgram* current = nullptr;
  const Material* boundMaterial = nullptr;
  for (const UiDraw& draw : ui.draws()) {
    const Program* program = &PassProgram("UiImage");
    if (draw.kind == UiDrawKind::Text) {
      program = &ProgramEntry(draw.material ? std::string_view(draw.material->shader()) : "Text");
      if (program->source->kind != ShaderKind::Canvas) program = &ProgramEntry("Text");
    }
    if (program->gl.get() != current) {
      current = program->gl.get();
      current->Use();
      current->Set("uScreenSize", screen);
      // Uniform values belong to a program, so a switch means the material has to be sent again.
      boundMaterial = nullptr;
    }
    if (draw.kind == UiDrawKind::Text && draw.material != boundMaterial) {
      BindMaterial(*program, draw.material);
      boundMaterial = draw.material;
    }
    // BindMaterial fills the sampler units from the material, so the draw's own texture is bound
    // after it, on _MainTex's unit.
    const GlProgram::Uniform* sampler = current->Find("_MainTex");
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(sampler ? sampler->textureUnit : 0));
    glBindTexture(GL_TEXTURE_2D, textures_.Get(draw.texture, frame_));
    glActiveTexture(GL_TEXTURE0);
    glDrawArrays(GL_TRIANGLES, draw.firstVertex, draw.vertexCount);
    ++stats_.drawCalls;
    stats_.canvasQuads += draw.vertexCount / 6;
  }
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
}

// Draws a run of batches, switching program and material only where they change. RenderFrame calls
// it for the opaque and then the transparent run, with blending and depth writes already set.
// UploadInstances must have been called.
void GlRenderBackend::DrawBatches(const FrameDescription& frame,
                                  std::vector<Batch>::const_iterator begin,
                                  std::vector<Batch>::const_iterator end) {
  const GlProgram* current = nullptr;
  const Material* boundMaterial = nullptr;
  for (auto it = begin; it != end; ++it) {
    const Batch& b = *it;
    Program* entry = &ProgramEntry(b.material->shader());
    // Sky, canvas and pass shaders read other vertices: not on meshes.
    if (entry->source->kind != ShaderKind::Mesh) continue;
    // Shadows fall on low shapes of few vertices; on dense ones (the runner, coins, pickups)
    // the software rasteriser's cost of every extra vertex output is not worth it.
    if (shadowsOn_ && !b.joints && !entry->source->shadowedTwin.empty() &&
        b.mesh->vertices().size() <= kMostVerticesOfAShadedShape)
      entry = &PassProgram(entry->source->shadowedTwin);
    bool posed = false;
    // When the shader has no skinned variant, the batch is drawn unposed with the plain program.
    if (b.joints)
      if (Program* skinned = SkinnedProgram(*entry)) {
        entry = skinned;
        posed = true;
      }
    const Program& p = *entry;
    if (p.gl.get() != current) {
      current = p.gl.get();
      current->Use();
      SetFrameUniforms(*current, frame);
      boundMaterial = nullptr;
    }
    if (b.material != boundMaterial) {
      BindMaterial(p, b.material);
      boundMaterial = b.material;
    }
    if (posed) current->Set("uJoints", b.joints->data(), b.mesh->jointCount());
    const GlMesh& mesh = meshes_.Get(*b.mesh, instanceBuffer_, frame_);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (GLuint column = 0; column < 4; ++column)
      glVertexAttribPointer(
          3 + column, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
          reinterpret_cast<const void*>(static_cast<std::uintptr_t>(
              static_cast<std::size_t>(b.first) * sizeof(glm::mat4) + column * sizeof(glm::vec4))));
    if (b.shown == Shown::Coarse)
      glDrawElementsInstanced(GL_TRIANGLES, mesh.coarseIndexCount, GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(mesh.coarseIndexOffset), b.count);
    else
      glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
    ++stats_.drawCalls;
    ++stats_.batches;
    stats_.instances += b.count;
  }
}

// Renders one frame into framebuffer_ and throws std::invalid_argument for an empty size. Ambient
// light, fog colour and shadowsOn_ are settled first, because the passes read them from members.
// The matrices are uploaded only after both batch lists are built.
void GlRenderBackend::RenderFrame(const FrameDescription& frame) {
  if (frame.width <= 0 || frame.height <= 0)
    throw std::invalid_argument("renderer: frame size " + std::to_string(frame.width) + "x" +
                                std::to_string(frame.height) + " is empty");
  ++frame_;
  stats_ = {};
  ambientSky_ = ColorOr(frame.sky, "_SkyColor", glm::vec3(0.6f));
  ambientEquator_ = ColorOr(frame.sky, "_EquatorColor", glm::vec3(0.5f));
  ambientGround_ = ColorOr(frame.sky, "_GroundColor", glm::vec3(0.3f));
  // The far road fades into the horizon behind it.
  fogColor_ = ColorOr(frame.sky, "_EquatorColor", glm::vec3(frame.view.clearColor));
  const ShadowSettings& shadows = frame.shadows;
  // A zero resolution, distance, strength or light direction switches shadows off here, before
  // FitShadowToView could be given it.
  shadowsOn_ = shadows.enabled && shadows.resolution > 0 && shadows.distance > 0 &&
               shadows.strength > 0 && glm::length(frame.light.direction) > 1e-6f;
  if (frame.items && !frame.items->empty()) {
    BuildBatches(frame);
    if (shadowsOn_) BuildShadowBatches(frame);
    UploadInstances();
  } else {
    // Without items the lists of the last frame must go, or their batches would be drawn again.
    batches_.clear();
    shadowBatches_.clear();
  }
  DrawShadowMap(frame);

  framebuffer_.Ensure(frame.width, frame.height);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.id());
  glViewport(0, 0, frame.width, frame.height);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // this world is left-handed
  glDisable(GL_BLEND);
  const glm::vec4& clear = frame.view.clearColor;
  glClearColor(clear.r, clear.g, clear.b, clear.a);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // BuildBatches puts opaque batches first, so this splits the list in two; with no transparent
  // batch it is the end.
  const auto firstTransparent =
      std::find_if(batches_.begin(), batches_.end(), [](const Batch& b) { return b.transparent; });
  DrawBatches(frame, batches_.begin(), firstTransparent);
  if (frame.sky) DrawSky(frame);
  if (firstTransparent != batches_.end()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    DrawBatches(frame, firstTransparent, batches_.end());
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  if (frame.particles && !frame.particles->empty()) DrawParticles(frame);
  if (frame.underwater) DrawUnderwater(frame);
  if (frame.ui && !frame.ui->empty()) DrawCanvas(frame);
  glBindVertexArray(0);
  if (frame_ % 120 == 0) {
    meshes_.EvictUnused(frame_, kKeepUnusedFrames);
    textures_.EvictUnused(frame_, kKeepUnusedFrames);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  LimitFramesInFlight();
}

// Keeps the CPU from running too far ahead of the GPU. frameFences_ is a ring: a frame waits for
// the fence left kFramesInFlight frames earlier and then puts its own in the slot. If the ring had
// 2 slots, frame 7 would wait for frame 5. Empty slots are passed over.
void GlRenderBackend::LimitFramesInFlight() {
  GLsync& slot = frameFences_[frame_ % kFramesInFlight];
  if (slot) {
    // The flush bit submits the queued work, so the wait cannot stall on unsent commands; a
    // frame slower than the bound goes on rather than hang the program.
    constexpr GLuint64 kWaitAtMost = 2'000'000'000;  // ns
    glClientWaitSync(slot, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitAtMost);
    glDeleteSync(slot);
  }
  slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Copies the last rendered frame into the window, scaled to the game's rectangle with bars around
// it. Does nothing without a target that presents, or before the first frame, when framebuffer_
// has no width.
void GlRenderBackend::Present() {
  if (!target_ || !target_->presents() || framebuffer_.width() == 0) return;
  const PresentTarget::Rect all = target_->drawableRect();
  const PresentTarget::Rect game = target_->gameViewport();
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, all.width, all.height);
  // The scissor test would clip both the clear and the copy.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);  // the letterbox bars
  glClear(GL_COLOR_BUFFER_BIT);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.id());
  glBlitFramebuffer(0, 0, framebuffer_.width(), framebuffer_.height(), game.x, game.y,
                    game.x + game.width, game.y + game.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  target_->SwapBuffers();
}

// Fills out with the last rendered frame; returns false, with out untouched, before the first one.
// The row swap at the end stops at the middle: of 5 rows, 0 and 4 then 1 and 3 change places and 2
// stays.
bool GlRenderBackend::ReadPixels(FrameImage& out) {
  if (framebuffer_.width() == 0) return false;
  out.width = framebuffer_.width();
  out.height = framebuffer_.height();
  const std::size_t row = static_cast<std::size_t>(out.width) * 4;
  out.rgba.resize(row * static_cast<std::size_t>(out.height));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.id());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL gives rows from the bottom; images keep them from the top.
  for (int y = 0; y < out.height / 2; ++y)
    std::swap_ranges(out.rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                     out.rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     out.rgba.begin() + static_cast<std::ptrdiff_t>((out.height - 1 - y) * row));
  return true;
}

}  // namespace Quorvel::Platform
