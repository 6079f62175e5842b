#pragma once
// The claw game as the items under its claw see it: GameRepairVelta implements this, so that an
// item's contact component can tell it which side of the claw has touched the item without
// knowing the rest of the game.

class ClawGame {
 public:
  // One claw tip has touched the item the game aims at, once per tip and catch.
  virtual void hookCollision(bool isLeft) = 0;

 protected:
  ~ClawGame() = default;
};
