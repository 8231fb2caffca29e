#pragma once
// A canvas in a fresh engine, and elements made under it in code.

#include <glm/glm.hpp>
#include <string>

#include "platform/gui/canvas.h"
#include "platform/gui/rect_transform.h"
#include "platform/scene/game_object.h"
#include "support/test_engine.h"

namespace Quorvel::Platform {

class GuiTest : public Testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    canvasObject_ = &GameObject::Create("Canvas");
    canvasObject_->SetLayer(kUiLayer);
    canvas_ = &canvasObject_->AddComponent<Canvas>();
  }

  Canvas& canvas() { return *canvas_; }

  struct Layout {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f};
  };

  // An element with a RectTransform under `parent` (the canvas when null).
  RectTransform& Element(const std::string& name, const Layout& layout,
                         RectTransform* parent = nullptr) {
    GameObject& object = GameObject::Create(name);
    object.SetLayer(kUiLayer);
    object.transform().SetParent(parent ? &parent->transform() : &canvas().transform(), false);
    auto& rect = object.AddComponent<RectTransform>();
    rect.SetAnchors(layout.anchorMin, layout.anchorMax);
    rect.SetPivot(layout.pivot);
    rect.SetSizeDelta(layout.size);
    rect.SetAnchoredPosition(layout.position);
    return rect;
  }

 private:
  GameObject* canvasObject_ = nullptr;
  Canvas* canvas_ = nullptr;
};

// Expects two 2-vectors to agree within a small tolerance.
inline void ExpectNear(const glm::vec2& actual, const glm::vec2& expected,
                       float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
  EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
}

}  // namespace Quorvel::Platform
