#pragma once
// Fits a panel of the design space to the screen's aspect: stretched across the width (the
// default) or scaled uniformly and centred. The choice is stored, and the menu applies it to
// each of its panels.

#include <string>

#include "engine/scene/component.h"
#include "engine/scene/ref.h"

class MyPanel : public engine::Component {
 public:
  enum class eSType { RATIO = 0, FULL = 1 };
  static constexpr const char* PLAYER_SCREEN_KEY = "current_screen_type";

  std::string typeName() const override { return "MyPanel"; }

  // The instance, or the first MyPanel of the loaded scenes.
  static MyPanel* getInstance();

  void SetScreenType(eSType type);
  eSType GetScreenType() const { return eSType::FULL; }
  // Leaves a band of `bannerheight` screen pixels free at the bottom.
  void ChangeHeight(int bannerheight);
  void ResetPaner();

  void onCreate() override;

  static engine::Ref<MyPanel> instance;

 private:
  void fullFit();
  void ratioFit();
  void setAnchoredPosition(float x, float y);
};
