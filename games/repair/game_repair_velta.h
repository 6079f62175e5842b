#pragma once
// Velta's repair visit: the scan, the drill, a first sticker board (no card), the air pump as
// his first own scene (step 3), the scratch board, a second sticker board, the claw machine as
// his second (step 6), the second scan and the run. Each own scene is a component on its step
// object (game_repair_velta_pump.h, game_repair_velta_claw.h) that takes its own touches and
// raises its end; the game binds it, starts it and turns its end into the step change (the
// claw's with card 3). The claw's parts report their contacts to the game, which hands them to
// the claw scene.

#include <string>

#include "engine/scene/ref.h"
#include "games/repair/claw_game.h"
#include "games/repair/game_repair_velta_claw.h"
#include "games/repair/game_repair_velta_pump.h"
#include "games/repair/repair_game_frame.h"

class GameRepairVelta : public RepairGameFrame, public ClawGame {
 public:
  enum TweenId {
    NONE = TweenIdDefault::InGame,
    ARROW_JUMP,
    HOOK_ROTATE_LEFT,
    HOOK_ROTATE_RIGHT,
  };

  static constexpr int kFirstBoardStep = 2;
  static constexpr int kPumpStep = 3;
  static constexpr int kSecondBoardStep = 5;
  static constexpr int kClawStep = 6;
  static constexpr int kPictureTrack = 0;
  static constexpr const char* kStickerAnimation = "animation";
  static constexpr const char* kStickerSuccess = "snd_sticker_success";

  GameRepairVelta();
  std::string typeName() const override { return "GameRepairVelta"; }

  void hookCollision(bool isLeft) override;

  // The own scenes of this play; none before their step is bound.
  GameRepairVeltaPump* pumpScene() const { return _pump.get(); }
  GameRepairVeltaClaw* clawScene() const { return _claw.get(); }

 protected:
  void resetPlay() override;
  void makeOwnStep(int step) override;
  void startOwnStep(int step) override;
  void endOwnSticker(int step) override;

 private:
  engine::Ref<GameRepairVeltaPump> _pump;
  engine::Ref<GameRepairVeltaClaw> _claw;
};
