#pragma once
// Text: UTF-8 text (Korean included) laid out in the element's rectangle with the Nanum font,
// wrapped at the rectangle's width, aligned, tinted by its colour. An outline on the same
// object draws it again behind itself.

#include <memory>
#include <string>

#include "engine/render/texture.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};
enum class WrapMode { Wrap, Overflow };

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1.f;
  WrapMode horizontalOverflow = WrapMode::Wrap;
  // Overflow draws every line; Wrap here cuts the lines that do not fit the height.
  WrapMode verticalOverflow = WrapMode::Overflow;

  std::string typeName() const override { return "Text"; }

  // The widest line without wrapping.
  float preferredWidth();
  // The height of the text wrapped at the rectangle's width (or at `width`).
  float preferredHeight();
  float preferredHeightFor(float width);

  void draw(DrawList& list) override;

 private:
  const TextLayout& layoutFor(float width);
  void rasterize(const TextLayout& layout);

  // The layout and its picture, remade when what they depend on changes.
  struct Key {
    std::string text;
    int fontSize = 0;
    FontStyle style = FontStyle::Normal;
    float width = -1.f, lineSpacing = 0.f;
    bool fixed = false;
    bool operator==(const Key&) const = default;
  };
  Key layoutKey_;
  TextLayout layout_;
  Key pictureKey_;
  std::shared_ptr<Texture> picture_;
};

}  // namespace engine::ui
