#pragma once
// The economy's first-run values and drive figures live with the saved state (state/FirstRun.h),
// where the inventory script can reach them; the content layer and its users keep calling them
// lp::content::...
#include "state/FirstRun.h"

namespace lp::content {
using namespace lp::economy;
} // namespace lp::content
