#include "main/native_command.h"

#include "core/windows.h"
#include "guard/sites_editor.h"
#include "main/onboarding.h"

std::string native_command(App& app, const std::string& cmd, const std::string& arg,
                           const std::string& window) {
    if (window == sites_label) return sites_command(app, cmd, arg);
    if (window == onboarding_label) return onboarding_command(app, cmd, arg);
    // The cat page asks when its wall clock jumps, to tell the time the machine slept, which has
    // passed, from a clock being set.
    if (window == cat_label && cmd == "slept") return std::to_string(app.clock.slept().count());
    return "";
}
