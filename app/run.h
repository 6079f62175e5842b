#pragma once

#include "app/options.h"

namespace app {

// Builds the world, runs it until it ends; returns the process exit code.
int run(const Options& options);

}  // namespace app
