// rumo_packer CONTENT OUT: builds the content sources (content/README.md) into the packs and
// the resources folder the program loads. Run by the build; exits 1 with the first fault.

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "engine/scene/world.h"
#include "engine/ui/font.h"
#include "tools/packer/packer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: rumo_packer CONTENT_DIR OUT_DIR\n");
    return 2;
  }
  engine::World world;  // the font service lives in a world
  packer::PlaceholderArt art(world.service<engine::ui::Fonts>());
  packer::Packer packer(argv[1], art);
  // This build of the packer: a pack built by another (new code, new checks) is built again.
  std::string stamp;
  struct stat self;
  if (::stat("/proc/self/exe", &self) == 0)
    stamp = std::to_string(self.st_size) + "-" + std::to_string(self.st_mtim.tv_sec) + "." +
            std::to_string(self.st_mtim.tv_nsec);
  std::string error;
  if (!packer.packAll(argv[2], error, stamp)) {
    size_t start = 0;
    while (start <= error.size()) {
      size_t end = error.find('\n', start);
      std::fprintf(stderr, "rumo_packer: %s\n", error.substr(start, end - start).c_str());
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return 1;
  }
  return 0;
}
