#pragma once
// Window: the real, resizable SDL2 window a person plays in. It shows the frame buffer with
// the design aspect kept (letterboxed), feeds the input (the mouse's left button is pointer 0
// in frame-buffer pixels, Escape and Backspace are the back key, focus in and out) and paces
// the loop to 60 Hz. The game's clock never sees the real time: every frame is 1/60 s.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/frame_buffer.h"
#include "engine/render/rect.h"
#include "engine/scene/world.h"

namespace engine {

class Window {
 public:
  // None (and a log line) when no window can be opened.
  static std::unique_ptr<Window> open(World& world, const std::string& title, int width,
                                      int height);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Moves the window's events into the input; false once the person closed the window.
  bool pollEvents();
  // Shows the frame buffer, scaled into the letterboxed area.
  void present(const FrameBuffer& buffer);
  // Sleeps until the next 1/60 s tick.
  void pace();

  // Where the picture sits in the window's drawable pixels for a window of that size.
  static Rect letterbox(int windowW, int windowH, int pictureW, int pictureH);
  // A point of such a window (origin top-left) in picture pixels (origin bottom-left); points
  // on the bars lie outside the picture.
  static Vec2 toPicture(Vec2 windowPoint, int windowW, int windowH, int pictureW, int pictureH);

 private:
  struct Impl;
  explicit Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
