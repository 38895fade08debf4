#include "guard/test_swat.h"

#include "core/page_calls.h"
#include "guard/guard.h"
#include "guard/swat.h"

void test_swat(App& app) {
    if (!app.desktop) return;
    auto window = app.desktop->foreground_window();
    if (!window) return;
    // A response of the watch's own under way keeps the test swat out, as it keeps the watch out.
    if (!commit_swat(*app.shared)) return;
    send(app, cat_calls::swat(cat_calls::SwatStage::Warn));
    app.clock.sleep(test_swat_look);
    run_swat(app, Distraction{*window, true}, true);
}
