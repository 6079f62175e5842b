// Any picture address to its file name: "" or one safe name inside the data folder, never a
// path, a separator, "..", a control character or more than 255 bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/trova_system.h"
#include "engine/files/data_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view url(reinterpret_cast<const char*>(data), size);
  std::string name = Trova::TrovaSystem::GetImgName(url);
  if (name.empty()) return 0;
  if (name.size() > 255 || !engine::DataFolder::validName(name)) __builtin_trap();
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos || name.find('\0') != std::string::npos)
    __builtin_trap();
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f) __builtin_trap();
  if (name.find(".png") == std::string::npos) __builtin_trap();
  // The name is the address's tail.
  if (url.size() < name.size() || url.substr(url.size() - name.size()) != name) __builtin_trap();
  return 0;
}
