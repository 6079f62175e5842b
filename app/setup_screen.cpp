/*
 * Connects the world to a screen and the script player to what is drawn. setupScreen makes the
 * renderer, fonts and input services, gives the player its ways to find objects and take
 * screenshots, and then tries to open a window, which a service of the world keeps. windowFrame
 * later fetches that window and wraps one world frame in event polling, presenting and pacing, so
 * it needs a setupScreen that returned true.
 */
#include <cctype>
#include <filesystem>
#include <memory>

#include "app/platform.h"
#include "engine/log/log.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"

namespace app {
namespace {

constexpr int kWindowWidth = 1024, kWindowHeight = 614;  // the design space at one pixel a unit

// The window lives as long as the world that draws into it.
struct ScreenWindow : engine::Service {
  explicit ScreenWindow(engine::World&) {}
  std::unique_ptr<engine::Window> window;
};

bool safeShotName(const std::string& name) {
  // A leading dot is refused and so, below, are slashes, which keeps the file inside the
  // screenshot folder: "menu-1" passes, "../menu" does not.
  if (name.empty() || name[0] == '.') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
      return false;
  return true;
}

}  // namespace

bool setupScreen(engine::World& world, const Options& options, bool window,
                 engine::testing::ScriptPlayer* player) {
  auto& renderer = world.service<engine::Renderer>();
  world.service<engine::ui::Fonts>();
  world.service<engine::ui::EventSystem>();
  if (player) {
    player->setLocator([&renderer](engine::SceneObject& o) -> std::optional<engine::Vec2> {
      // An object with a drawn rectangle is located by its centre, one without by its position.
      auto rect = renderer.drawnRect(o);
      engine::Vec2 at = rect ? rect->center() : o.position().xy();
      return engine::Input::worldToDesign(at);
    });
    std::filesystem::path dir = options.screenshotDir.empty() ? "." : options.screenshotDir;
    player->setScreenshot([&renderer, dir](const std::string& name) {
      if (!safeShotName(name)) {
        engine::log("screenshot refused: the name " + name + " is not a plain file name");
        return false;
      }
      // With an error_code a failure is reported instead of thrown; a folder that already exists
      // is no error.
      std::error_code error;
      std::filesystem::create_directories(dir, error);
      if (error) {
        engine::log("screenshot not written: cannot make " + dir.string());
        return false;
      }
      return renderer.screenshot((dir / (name + ".png")).string());
    });
  }
  // Returns only after the player is wired, so scripts can locate objects and ask for screenshots
  // without a window too.
  if (!window) return false;
  auto opened = engine::Window::open(world, "rumo", kWindowWidth, kWindowHeight);
  if (!opened) return false;
  world.service<ScreenWindow>().window = std::move(opened);
  renderer.setBackend(engine::RenderBackend::Software);
  engine::log("window open: " + std::to_string(kWindowWidth) + " x " +
              std::to_string(kWindowHeight));
  return true;
}

bool windowFrame(engine::World& world) {
  auto* screen = world.findService<ScreenWindow>();
  if (!screen || !screen->window) return false;
  engine::Window& window = *screen->window;
  if (!window.pollEvents()) return false;
  // The game's clock runs at exactly 1/60 s a frame, whatever the real time did.
  world.frame(engine::kFrameSeconds);
  window.present(world.service<engine::Renderer>().frameBuffer());
  window.pace();
  return true;
}

}  // namespace app
