// The script parser takes files from the command line: never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/testing/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto [script, error] = engine::testing::parseScript(text);
  if (!script && error.line <= 0) __builtin_trap();
  return 0;
}
