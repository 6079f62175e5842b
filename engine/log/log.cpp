/*
 * Makes each message a single line, echoes it to standard output if asked, and records it in the
 * current trace.
 */
#include "engine/log/log.h"

#include <cstdio>

#include "engine/log/trace.h"

namespace engine {
namespace {
bool g_echo = false;
}

void setLogEcho(bool echo) { g_echo = echo; }

std::string sanitizeLogText(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Unsigned, so UTF-8 bytes above 0x7f are not taken for control characters.
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = ' ';
  }
  return out;
}

void log(std::string_view text) {
  std::string line = sanitizeLogText(text);
  if (g_echo) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  }
  Trace::current().add("log", {{"text", line}});
}

}  // namespace engine
