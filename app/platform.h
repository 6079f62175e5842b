#pragma once
// The program's set-up, one file per concern, so that each engine service is wired where it
// is owned: the devices (app/setup_devices.cpp), the content (app/setup_content.cpp) and the
// screen (app/setup_screen.cpp).

#include <string>

#include "app/options.h"
#include "engine/scene/world.h"
#include "engine/testing/script_player.h"

namespace app {

// Data folder, audio, preferences, HTTP and the host stand-in.
void setupDevices(engine::World& world, const Options& options, bool window);
// The app's resources, the packs, the scenes; returns the name of the first scene.
std::string setupContent(engine::World& world, const Options& options);
// Rendering and screenshots. `window` asks for a real window; false when none can open.
bool setupScreen(engine::World& world, const Options& options, bool window,
                 engine::testing::ScriptPlayer* player);
// One frame's platform work around World::frame in a window (events, pacing, present);
// false when the person closed the window.
bool windowFrame(engine::World& world);

}  // namespace app
