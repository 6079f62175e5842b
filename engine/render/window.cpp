/*
 * Turns SDL's event queue into pointer, key and focus calls on the world's Input, and draws a
 * frame buffer centred between black bars. Both directions share letterbox(): present() places the
 * picture with it, and toPicture() undoes the same layout so a click lands on the picture pixel
 * under it. Input and Camera are fetched from the world at each use, so both services must exist
 * before events are polled. The pointer ids in use live in Impl and carry over from one poll to
 * the next.
 */
#include "engine/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"

namespace engine {

struct Window::Impl {
  World* world = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureW = 0, textureH = 0;
  bool mouseDown = false;
  std::map<SDL_FingerID, int> fingers;  // SDL finger -> pointer id
  uint64_t nextTick = 0;

  // Runs on the early returns of open() too, so each handle is tested before it is destroyed. The
  // order is the reverse of creation: texture, renderer, window, then the subsystems that open()
  // started.
  ~Impl() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  Input& input() { return world->service<Input>(); }
  Camera& camera() { return world->service<Camera>(); }

  // A point of the window (in window coordinates) in picture pixels, origin bottom-left.
  Vec2 toPicture(float x, float y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    Camera& cam = camera();
    // Mouse and finger points are in window coordinates, which on a high-DPI display differ from
    // the drawable pixels present() uses. Passing the window size here keeps point and box in the
    // same unit.
    return Window::toPicture({x, y}, w, h, cam.screenWidth(), cam.screenHeight());
  }

  // Gives the lowest id held by neither the mouse nor a finger. With the mouse down and one finger
  // on id 1, ids 0 and 1 are taken and the result is 2.
  int freePointerId() {
    for (int id = 0;; ++id) {
      bool used = (id == 0 && mouseDown);
      for (const auto& [finger, pointer] : fingers) used = used || pointer == id;
      if (!used) return id;
    }
  }

  void fingerPoint(const SDL_TouchFingerEvent& f, float& x, float& y) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    // SDL reports finger positions as fractions of the window from 0 to 1, so they are scaled up
    // to window coordinates first.
    x = f.x * static_cast<float>(w);
    y = f.y * static_cast<float>(h);
  }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Window::~Window() = default;

Rect Window::letterbox(int windowW, int windowH, int pictureW, int pictureH) {
  // A minimized or empty size gives a 1 by 1 box, which keeps toPicture() from dividing by zero.
  if (windowW <= 0 || windowH <= 0 || pictureW <= 0 || pictureH <= 0) return {0, 0, 1, 1};
  // The smaller ratio makes the whole picture fit. A 960x640 picture in a 1920x1080 window has
  // ratios 2 and 1.6875, so it becomes 1620x1080 with bars of 150 on the left and right.
  float scale =
      std::min(static_cast<float>(windowW) / pictureW, static_cast<float>(windowH) / pictureH);
  float w = pictureW * scale, h = pictureH * scale;
  return {(windowW - w) * 0.5f, (windowH - h) * 0.5f, w, h};
}

Vec2 Window::toPicture(Vec2 p, int windowW, int windowH, int pictureW, int pictureH) {
  Rect box = letterbox(windowW, windowH, pictureW, pictureH);
  float px = (p.x - box.x) / box.width * static_cast<float>(pictureW);
  float py = (p.y - box.y) / box.height * static_cast<float>(pictureH);
  // Window y grows downwards and picture y upwards, hence the flip. In the 1920x1080 example the
  // top-left corner of the box, (150, 0), becomes (0, 640).
  return {px, static_cast<float>(pictureH) - py};
}

std::unique_ptr<Window> Window::open(World& world, const std::string& title, int width,
                                     int height) {
  // Touches arrive as touches; the synthesized mouse events would press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log(std::string("no window: ") + SDL_GetError());
    return nullptr;
  }
  // Made only after the subsystems have started, because its destructor quits them; from here on a
  // failed step just returns and cleans up.
  auto impl = std::make_unique<Impl>();
  impl->world = &world;
  impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!impl->window) {
    log(std::string("no window: ") + SDL_GetError());
    return nullptr;
  }
  impl->renderer = SDL_CreateRenderer(impl->window, -1, 0);
  if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
  if (!impl->renderer) {
    log(std::string("no window renderer: ") + SDL_GetError());
    return nullptr;
  }
  // SDL reads this hint when a texture is created, so it must be set before the first present()
  // makes one.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  impl->nextTick = SDL_GetPerformanceCounter();
  return std::unique_ptr<Window>(new Window(std::move(impl)));
}

bool Window::pollEvents() {
  Impl& w = *impl_;
  Input& input = w.input();
  bool open = true;
  SDL_Event e;
  // The queue is drained even after a quit event, so releases queued behind it still reach the
  // input.
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID &&
            !w.mouseDown) {
          w.mouseDown = true;
          input.pointerDown(
              0, w.toPicture(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_MOUSEMOTION:
        if (w.mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
          input.pointerMove(
              0, w.toPicture(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        // A release counts only after a press that was passed on, so the input gets no pointerUp
        // without its pointerDown.
        if (e.button.button == SDL_BUTTON_LEFT && w.mouseDown) {
          w.mouseDown = false;
          input.pointerUp(
              0, w.toPicture(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        }
        break;
      case SDL_FINGERDOWN: {
        if (w.fingers.count(e.tfinger.fingerId)) break;
        int id = w.freePointerId();
        w.fingers[e.tfinger.fingerId] = id;
        float x, y;
        w.fingerPoint(e.tfinger, x, y);
        input.pointerDown(id, w.toPicture(x, y));
        break;
      }
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        auto it = w.fingers.find(e.tfinger.fingerId);
        // A finger whose press was not recorded has no pointer id, so its moves and release are
        // dropped.
        if (it == w.fingers.end()) break;
        float x, y;
        w.fingerPoint(e.tfinger, x, y);
        if (e.type == SDL_FINGERMOTION) {
          input.pointerMove(it->second, w.toPicture(x, y));
        } else {
          input.pointerUp(it->second, w.toPicture(x, y));
          // Erased after pointerUp has used the id; from then on freePointerId() may hand the id
          // to another finger.
          w.fingers.erase(it);
        }
        break;
      }
      case SDL_KEYUP:
        // The back key counts when it is released.
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE ||
            e.key.keysym.sym == SDLK_AC_BACK)
          input.pressBack();
        break;
      case SDL_KEYDOWN:
        // SDL's letter keycodes are the lowercase ASCII codes, so the range test works and toupper
        // turns 'a' into 'A'. Repeats of a held key are skipped.
        if (!e.key.repeat && e.key.keysym.sym >= SDLK_a && e.key.keysym.sym <= SDLK_z)
          input.pressKey(static_cast<char>(std::toupper(static_cast<int>(e.key.keysym.sym))));
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) input.setFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.setFocus(false);
        break;
      default:
        break;
    }
  }
  return open;
}

void Window::present(const FrameBuffer& buffer) {
  Impl& w = *impl_;
  if (buffer.width <= 0 || buffer.height <= 0) return;
  // The texture is kept between frames and made again only when the buffer size changes or an
  // earlier creation failed.
  if (!w.texture || w.textureW != buffer.width || w.textureH != buffer.height) {
    if (w.texture) SDL_DestroyTexture(w.texture);
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                  buffer.width, buffer.height);
    w.textureW = buffer.width;
    w.textureH = buffer.height;
    if (!w.texture) {
      log(std::string("window texture: ") + SDL_GetError());
      return;
    }
  }
  // The last argument is the length of a row in bytes, at four bytes a pixel with no padding
  // between rows.
  SDL_UpdateTexture(w.texture, nullptr, buffer.rgba.data(), buffer.width * 4);
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(w.renderer, &outW, &outH);
  Rect box = letterbox(outW, outH, buffer.width, buffer.height);
  // Adding 0.5 before the cast rounds to the nearest pixel, as the cast alone would cut the
  // fraction off.
  SDL_Rect dst{static_cast<int>(box.x + 0.5f), static_cast<int>(box.y + 0.5f),
               static_cast<int>(box.width + 0.5f), static_cast<int>(box.height + 0.5f)};
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  // The copy covers only the box, so without the clear the bars would keep undefined contents.
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
  SDL_RenderPresent(w.renderer);
}

void Window::pace() {
  Impl& w = *impl_;
  const uint64_t frequency = SDL_GetPerformanceFrequency();
  const uint64_t period = frequency / 60;
  // The deadline moves by whole periods rather than from the current time, so small oversleeps
  // don't add up. A frame late by up to four periods returns at once and the following ones catch
  // up.
  w.nextTick += period;
  uint64_t now = SDL_GetPerformanceCounter();
  if (now + 4 * period < w.nextTick || now > w.nextTick + 4 * period) {
    w.nextTick = now;  // far behind (a stall) or ahead: start the beat again from now
    return;
  }
  while (now < w.nextTick) {
    uint64_t ms = (w.nextTick - now) * 1000 / frequency;
    // Sleeps one millisecond less than the rest, since SDL_Delay may overrun. With 10 ms left it
    // sleeps 9, then yields with zero delays until the tick.
    SDL_Delay(ms > 1 ? static_cast<uint32_t>(ms - 1) : 0);
    now = SDL_GetPerformanceCounter();
  }
}

}  // namespace engine
