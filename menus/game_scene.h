#pragma once
// The game host: the frame around every play in the scene "GameScene". It shows the opening
// with its narration and start button, starts the play (startEvent), pauses and resumes (the
// pause button, the back key), switches the sound, leads home, pops up the reward cards the
// game hands out and files them into the card row, and plays the ending with its card row,
// replay, next game and home. Games reach it as the GameScene of Util::gameSceneObj and use
// its static helpers.

#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/my_button.h"
#include "engine/audio/audio_clip.h"
#include "engine/content/template.h"
#include "engine/event/event.h"
#include "engine/math/math.h"
#include "engine/render/rect.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"

class GameScene : public engine::Component {
 public:
  enum class BackKeyType { NONE = 0, OPENING = 1, GAME = 2, PAUSE = 3 };
  enum TweenId { CARD_ANIMATION = 0 };

  // --- sounds and resources the host uses by path ---------------------------------------
  static constexpr const char* kClickSound = "Sound/btn_1";
  static constexpr const char* kCloseSound = "Sound/btn_2";
  static constexpr const char* kCardSound = "Sound/card_default";
  static constexpr const char* kOptionSprite = "default/option";
  static constexpr const char* kHomeSprite = "default/home";
  static constexpr const char* kSoundOnSprite = "default/edit_1";
  static constexpr const char* kSoundOffSprite = "default/edit_1_1";
  static constexpr const char* kHomeBtnPath = "default/Prefabs/home_btn";
  static constexpr const char* kMenuScene = "MainScene";
  static constexpr const char* kGameScene = "GameScene";

  // --- timings (game seconds) and values ------------------------------------------------
  static constexpr int kCanvasOrder = 90;
  static constexpr float kNarrationVolume = 0.8f;
  static constexpr float kOpeningFadeSeconds = 0.5f;
  static constexpr float kOpeningWaitSeconds = 2.f;  // narration to the start button
  static constexpr float kBlindInSeconds = 1.f;
  static constexpr float kStartFadeOutSeconds = 0.5f;
  static constexpr float kEndingFadeOutSeconds = 1.f;
  static constexpr float kEndingWaitSeconds = 2.f;  // narration to the ending button
  static constexpr float kPauseSoundSeconds = 0.1f;
  static constexpr float kCardPopSeconds = 1.f;
  static constexpr float kCardFlySeconds = 1.f;
  static constexpr float kLightTurnSeconds = 4.f;
  static constexpr float kCardTapVolume = 0.6f;  // the second card_default without card sounds
  static constexpr float kCardRowTop = 150.f;    // the ending ignores taps below it
  static constexpr float kTopSlotStep = 75.f, kTopSlotX = 40.f, kTopSlotFromTop = 40.f;
  static constexpr float kEndSlotStep = 102.f, kEndSlotCentre = 563.f, kEndSlotY = 60.f;
  static constexpr float kEndSlotScale = 1.4f;
  static constexpr engine::Vec2 kEndCardOffset{1.f, 1.f};
  static constexpr engine::Vec2 kHomeBtnPosition{40.f, -40.f};  // from the top-left corner
  // The card's scale while it pops up (column 0) and in a slot (column 1), per cardScaleIdx.
  static constexpr std::array<std::array<float, 2>, 3> cardScale{
      {{1.0f, 0.17f}, {1.0f, 0.15f}, {0.7f, 0.12f}}};

  std::string typeName() const override { return "GameScene"; }

  // --- the template's values (from the game's pack; read, never set) -------------------
  std::shared_ptr<engine::AudioClip> opNarrSound;
  std::shared_ptr<engine::AudioClip> edNarrSound;
  engine::TemplateRef cardSlotPrefab;
  engine::Ref<MyButton> optionBtn;
  engine::Ref<engine::SceneObject> cardObj;
  engine::Ref<engine::SceneObject> stopBlind;
  engine::TemplateRef effectPrefab;
  engine::TemplateRef cardLightPrefab;
  engine::Ref<engine::ui::Button> openingBtn;
  engine::Ref<engine::ui::Button> endingBtn;
  int cardScaleIdx = 0;
  int cardSlotCnt = 0;
  std::vector<std::shared_ptr<engine::Sprite>> cardSprList;
  std::vector<std::shared_ptr<engine::AudioClip>> cardAudioList;
  // Raised at the start of every play; each game adds its startGame when it is created.
  engine::Event<> startEvent;

  // --- run-time state -------------------------------------------------------------------
  engine::Ref<engine::SceneObject> panel;
  bool isPause = false;
  engine::Vec2 _designSize{1024.f, 614.f};
  int _narrSndId = -1;
  BackKeyType _backKeyType = BackKeyType::NONE;
  std::vector<engine::Ref<engine::SceneObject>> _openingCardslotList;
  std::vector<engine::Ref<engine::SceneObject>> _endingCardslotList;
  int _successCnt = 0;
  std::vector<int> _cardSndIdxList;
  int _cardSndId = -1;
  engine::Ref<engine::SceneObject> _homeObj;

  // --- the play -------------------------------------------------------------------------
  void openingPlay();
  void openingBtnClick();
  void optionBtnClick();
  void cancelBtnClick();
  void homeBtnClick();
  void soundBtnClick();
  void startGame() { startEvent.raise(); }
  // The touch sparkle at a position in the panel's design units.
  void showEffect(engine::Vec2 position);

  // --- reward cards and the ending (game_scene_cards.cpp) -------------------------------
  void showGetItemPopup(int cardIdx, int sndIdx);
  void removeAllCard();
  void endingPlay();
  void endingBtnClick();
  void goNextGame();

  // --- helpers for every game -----------------------------------------------------------
  // Shuffles a list or an array in place: element i swaps with one drawn from i to the end.
  template <class List>
  static void suffle(List& list) {
    auto& random = engine::World::current().random();
    const int n = static_cast<int>(std::size(list));
    for (int i = 0; i < n; ++i) {
      int j = random.intHalfOpen(i, n);
      using std::swap;
      swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
  }
  // Fades every sprite (but stencil masks) and skeleton of obj's tree, obj itself only when
  // isParent; sprite fades of 0.01 s or less take 0.001 s.
  static void fadeAll(engine::SceneObject* obj, float opacity, float duration, bool isParent);
  static void destroyAllChild(engine::SceneObject* obj);
  // Touching edges count as overlap.
  static bool intersectsRect(const engine::Rect& rect1, const engine::Rect& rect2);
  // Whether position lies in the sprite's rectangle at the renderer's local position, less its
  // pivot (lower edges in, upper edges out).
  static bool containsPoint(const engine::SpriteRenderer* renderer, engine::Vec2 position);

  void onCreate() override;
  void onStart() override;
  void onLateUpdate() override;

 private:
  // A black blind under the panel at `alpha`.
  engine::SceneObject* makeBlind(float alpha);
  void setButtonSprite(engine::SceneObject* button, const char* path);
  void buildCardSlots();
  void resetCards();
  // An image of `sprite` at its native size on a new object "card" under `parent`.
  engine::SceneObject* makeCard(engine::SceneObject* parent,
                                const std::shared_ptr<engine::Sprite>& sprite);
  engine::SceneObject* makeLight(engine::SceneObject* parent);
  void cardTap(int slot);
  void nextGameLoaded(bool isLoaded);
  float cardScaleOf(int column) const;
  void setPauseButton(bool on);
};
