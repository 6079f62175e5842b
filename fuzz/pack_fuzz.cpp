// The pack loader on arbitrary bytes: a downloaded pack is outside input, so whatever it holds,
// loading ends in a pack or a reason, never a crash, a hang or unbounded memory. The templates
// of a pack that loads are instantiated too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/content/instantiate.h"
#include "engine/content/pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::PackLimits limits;
  limits.maxEntryBytes = 4u << 20;  // keeps each run small; the checks are the same
  limits.maxTotalBytes = 16u << 20;
  auto result = engine::Pack::fromArchive(std::string(reinterpret_cast<const char*>(data), size),
                                          "fuzz", limits);
  if (result) {
    engine::World world;
    for (const auto& name : result.pack->templateNames())
      if (auto t = result.pack->findTemplate(name)) engine::instantiate(*t, nullptr);
    for (int i = 0; i < 3; ++i) world.frame();
  }
  return 0;
}
