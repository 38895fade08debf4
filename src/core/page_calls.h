// Everything the host may ask of its pages: one function for each entry of a page's interface that
// the host calls, each built with `page_call`, so that no call is written by hand anywhere else.
// The pages' side of the same interface: `WT` in web/js/index.js (the cat page),
// `__kb` in web/js/page/keyboard_player.js (the cat window's keyboard-sound player), `PANEL` in
// web/js/panel/panel.js and `WALK` with the overlay's `__go` (web/js/walk/walk.js, guard/swat).
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

struct App;

// One call into one window's page: a script evaluated as it stands or, when `function` is set, that
// page function called with `texts` as data. A call that only brings the page up to date with the
// latest of something names its `kind`: while the page is not ready, it replaces the waiting call
// of the same kind (shell::Shell::eval_latest).
struct PageCall {
    std::string window;
    std::string script;
    std::string function;
    std::vector<std::string> texts;
    std::string kind;
    bool operator==(const PageCall&) const = default;
};

// Hands the call to its window's page; nothing when the window does not exist. Never waits: a page
// that is not ready yet gets it once it is.
void send(App& app, const PageCall& call);

// The cat page's `WT`. Each call first tests that `WT` exists.
namespace cat_calls {

PageCall toggle();
PageCall reset();
PageCall skip();
PageCall mode(const std::string& mode); // "focus", "short" or "long"
PageCall set(const std::string& key, const nlohmann::json& value);
PageCall coat(const std::string& id);
PageCall accessory(const std::string& slot, const std::string& id); // id empty: none
PageCall clear_accessories();
// The pointer in CSS pixels of the cat window (one decimal), whether it is inside the window, and
// its place across its monitor, each 0 to 1 (four decimals).
PageCall look(double x, double y, bool inside, double nx, double ny);
PageCall key(const std::string& code); // a key-code name such as "KeyA"
PageCall keys(std::vector<std::string> codes);
PageCall click(int button);     // 0 left, 1 right
PageCall scroll(int direction); // 1 towards the user, -1 away
// The desktop's move of the carried cat is over: the press that lifted it ends.
PageCall dropped();

enum class SwatStage { Warn, NoNo, Leave, Hit, Back, Calm };
PageCall swat(SwatStage stage);
// The direction from the cat to its target in logical pixels, rounded to whole numbers.
PageCall swat_aim(double dx, double dy);
// Asks the page for its drawing kit, which comes back through the bridge command `walk_kit`.
PageCall request_walk_kit();

} // namespace cat_calls

// The cat window's keyboard-sound player `__kb`, there before the page (the window's start script).
namespace keyboard_calls {

// Load a built-in set or the user's own sample (a data URL), as the start script does.
std::string load_preset(const std::string& preset);
std::string load_sample(const std::string& data_url);
// Load it, then play one click, so that a user who just chose it hears it.
PageCall try_preset(const std::string& preset);
PageCall try_sample(const std::string& data_url);
// The user's own sample into a page loaded afresh, which its start script leaves without it.
PageCall restore_sample(const std::string& data_url);
PageCall off();
// One click, in the window whose page asked for it.
PageCall click(const std::string& window);

} // namespace keyboard_calls

// The settings panel's `PANEL`: draws the menu model and the focus history.
namespace panel_calls {
PageCall render(const nlohmann::json& model, const nlohmann::json& history);
}

// The reach overlay: `__go` hands `WALK.go` the episode's payload, now or at the page's load, once
// per page whatever number of times the call comes: the arm is drawn at rest. `shown` starts the
// reach once the overlay has put that drawing on screen.
namespace walk_calls {
PageCall go(const nlohmann::json& payload);
PageCall shown();
} // namespace walk_calls
