/*
 * Checks the breathing effect on a text: one tween moves the outline width of its font material
 * and one its scale, back and forth without end. The tests step the engine by whole frames and
 * read the values at the turning points, then check that the tweens end together with the text.
 */
#include <gtest/gtest.h>

#include "core/extend.h"
#include "platform/scene/component_registry.h"
#include "platform/tween/tween_manager.h"
#include "support/test_engine.h"

namespace Quorvel::Util::Tools {
namespace {

// A text element as TextBreath sees it: a component with a font material.
class PromptText : public Platform::Component {
  QUORVEL_COMPONENT(PromptText)
 public:
  // Null until MakeText sets it, which is how the "Bare" object below comes to lack a font.
  std::shared_ptr<Platform::Material> font;
  std::shared_ptr<Platform::Material> fontMaterial() const { return font; }
};

class TextBreathTest : public Testing::EngineTest {
 protected:
  PromptText& MakeText(float outline) {
    PromptText& text = scene().CreateObject("Prompt").AddComponent<PromptText>();
    text.font = std::make_shared<Platform::Material>("Text");
    text.font->SetFloat("_OutlineWidth", outline);
    return text;
  }
};

TEST_F(TextBreathTest, OutlineAndScaleBreatheBackAndForthForever) {
  PromptText& text = MakeText(0.3f);
  Extend::TextBreath(text);
  engine().StepFrames(60);  // one second: the far end
  // After one second the outline has gone from 0.3 to 0 and the scale from 1 to 1.1.
  EXPECT_NEAR(text.font->GetFloat("_OutlineWidth"), 0.0f, 1e-3f);
  EXPECT_NEAR(text.transform().localScale().x, 1.1f, 1e-3f);
  EXPECT_NEAR(text.transform().localScale().z, 1.1f, 1e-3f);
  engine().StepFrames(60);  // and back
  EXPECT_NEAR(text.font->GetFloat("_OutlineWidth"), 0.3f, 1e-3f);
  EXPECT_NEAR(text.transform().localScale().y, 1.0f, 1e-3f);
  // Ten more seconds are five full rounds, and both tweens must still be active.
  engine().StepFrames(600);
  EXPECT_EQ(engine().Get<Platform::TweenManager>().activeCount(), 2u);
}

TEST_F(TextBreathTest, TheTweensEndWithTheTextAndAMissingFontIsAnError) {
  PromptText& text = MakeText(0.5f);
  Extend::TextBreath(text);
  engine().StepFrames(5);
  scene().Destroy(text.gameObject());
  engine().StepFrames(2);
  EXPECT_EQ(engine().Get<Platform::TweenManager>().activeCount(), 0u);
  PromptText& bare = scene().CreateObject("Bare").AddComponent<PromptText>();
  EXPECT_THROW(Extend::TextBreath(bare), std::invalid_argument);
}

}  // namespace
}  // namespace Quorvel::Util::Tools
