#include <memory>

#include "app/platform.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sdl_audio_backend.h"
#include "engine/files/data_folder.h"
#include "engine/host/desktop_host.h"
#include "engine/host/host.h"
#include "engine/net/http.h"
#include "engine/prefs/prefs.h"

namespace app {

void setupDevices(engine::World& world, const Options& options, bool window) {
  auto& folder = world.service<engine::DataFolder>();
  folder.setRoot(options.dataDir);
  folder.root();  // made now, and what an interrupted write left behind is cleared
  world.service<engine::Prefs>();

  // Sound a person hears only in a window; a run without one keeps the silent clock.
  if (window) {
    if (auto mixer = engine::SdlAudioBackend::open())
      world.service<engine::AudioSystem>().setBackend(std::move(mixer));
  }

  // Packs, the service server and pictures travel over the real network in every run; file
  // addresses only from a content folder given as one.
  auto& http = world.service<engine::Http>();
  http.useNetwork();
  if (options.contentUrl.rfind("file://", 0) == 0) http.setFileBase(options.contentUrl);

  // The desktop's facts; headless keeps the fixed defaults so that runs repeat exactly.
  world.service<AppSettings>() = options.settings;
  engine::HostSettings settings;
  options.settings.applyTo(settings);
  if (window) settings.language = engine::DesktopHost::languageFromEnvironment();
  world.service<engine::Host>().setBackend(
      std::make_unique<engine::DesktopHost>(settings, /*openPages=*/window));
}

}  // namespace app
