#pragma once
// Diagnostic lines: plain text, no levels, to the console and the trace.

#include <string>
#include <string_view>

namespace engine {

void log(std::string_view text);

// Whether log lines also go to standard output (the app: yes; tests: quiet by default).
void setLogEcho(bool echo);

// Control characters (as server text may carry) replaced by spaces, so a line stays one line.
std::string sanitizeLogText(std::string_view text);

}  // namespace engine
