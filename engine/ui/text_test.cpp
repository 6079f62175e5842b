#include "engine/ui/text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/outline.h"

namespace engine::ui {
namespace {

struct TextScene {
  World world;
  Fonts& fonts = world.service<Fonts>();
  Text* make(const std::string& content, int size, Vec2 rectSize) {
    SceneObject* canvas = world.createObject("Canvas");
    canvas->addComponent<Canvas>();
    SceneObject* o = world.createObject("msg", canvas);
    auto* t = o->addComponent<Text>();
    t->text = content;
    t->fontSize = size;
    t->rectTransform().setSize(rectSize);
    return t;
  }
};

TEST(Text, FixedModelGivesExactSizes) {
  struct Case {
    const char* text;
    int size;
    float width;
    float preferredWidth, preferredHeight;
  };
  // ASCII advances 0.5 x size, others 1 x size, lines 1.2 x size.
  const Case cases[] = {
      {"abcd", 20, 100, 40, 24},
      {"가나다 라마", 20, 45, 110, 72},     // "가나" | "다" | "라마": the long word broken
      {"ab cd ef", 10, 16, 40, 36},         // "ab" "cd" "ef": a space never starts a line
      {"ab cd ef", 10, 25, 40, 24},         // "ab cd" | "ef"
      {"첫줄\n둘째 줄", 10, 1000, 35, 24},  // the wider line: 20 + 5 + 10
      {"", 10, 100, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TextScene s;
    s.fonts.setFixedMetrics(true);
    Text* t = s.make(c.text, c.size, {c.width, 500});
    EXPECT_FLOAT_EQ(t->preferredWidth(), c.preferredWidth);
    EXPECT_FLOAT_EQ(t->preferredHeight(), c.preferredHeight);
  }
}

TEST(Text, NanumMetricsWrapTheAlertMessage) {
  TextScene s;
  if (s.fonts.fixedMetrics()) GTEST_SKIP() << "the Nanum font is not installed";
  const float line = s.fonts.lineHeight(24, FontStyle::Normal);
  EXPECT_GT(line, 24.f);
  EXPECT_LT(line, 40.f);
  // Two explicit lines that each fit 450 units.
  Text* t = s.make("컨텐츠를 다운로드합니다.\n(WiFi 연결을 권장합니다.)", 24, {450, 500});
  EXPECT_FLOAT_EQ(t->preferredHeight(), 2 * line);
  EXPECT_GT(t->preferredWidth(), 150.f);
  EXPECT_LT(t->preferredWidth(), 450.f);
  // Narrower, the same text wraps at its spaces into more lines; the same each time.
  float narrow = t->preferredHeightFor(120);
  EXPECT_GE(narrow, 5 * line);
  EXPECT_FLOAT_EQ(std::fmod(narrow, line), 0.f);
  EXPECT_FLOAT_EQ(t->preferredHeightFor(120), narrow);
  // A Korean syllable is wider than a Latin letter.
  EXPECT_GT(s.fonts.advance(U'가', 24, FontStyle::Normal),
            s.fonts.advance(U'a', 24, FontStyle::Normal));
}

TEST(Text, DrawsKoreanGlyphsTintedAndOutlined) {
  TextScene s;
  if (s.fonts.fixedMetrics()) GTEST_SKIP() << "the Nanum font is not installed";
  Text* t = s.make("가나다", 40, {400, 100});
  t->alignment = TextAnchor::MiddleCenter;
  t->color = {1, 0, 0, 1};
  auto& renderer = s.world.service<Renderer>();
  auto count = [&](auto pred) {
    const FrameBuffer& b = renderer.drawNow();
    int n = 0;
    for (size_t i = 0; i < b.rgba.size(); i += 4) n += pred(&b.rgba[i]) ? 1 : 0;
    return n;
  };
  int red = count([](const uint8_t* p) { return p[0] > 200 && p[1] < 50; });
  EXPECT_GT(red, 200);
  // All of it near the centre.
  const FrameBuffer& b = renderer.drawNow();
  EXPECT_EQ(b.pixel(10, 10).r, 0.f);
  t->object().addComponent<Outline>()->effectColor = {0, 1, 0, 1};
  t->object().getComponent<Outline>()->effectDistance = {2, -2};
  int green = count([](const uint8_t* p) { return p[1] > 200 && p[0] < 50; });
  EXPECT_GT(green, 50);
  // Invalid UTF-8 draws replacement glyphs and never stops the frame.
  t->text = std::string(
      "\xff\xfe"
      "a\xe0\x80",
      5);
  EXPECT_EQ(decodeUtf8(t->text), U"\uFFFD\uFFFDa\uFFFD\uFFFD");
  renderer.drawNow();
}

}  // namespace
}  // namespace engine::ui
