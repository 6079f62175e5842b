#pragma once
// The first ids of the tween groups that the system's classes number from. Each game and step
// declares its own enum TweenId from one of these bases; the bars count down from Progress.

struct TweenIdDefault {
  static constexpr int Progress = -1;  // each progress bar takes the next id downward
  static constexpr int GameScene = 0;
  static constexpr int InGame = 1000;
  static constexpr int Sticker = 2000;
  static constexpr int Repair = 2500;
  static constexpr int Color = 2500;  // the same value as Repair: the steps never share a game
};
