/*
 * Builds a PageCall for each page entry the host calls and hands it to the shell. Most calls are
 * scripts built by page_call behind an existence test such as window.WT &&, so a page lacking the
 * object ignores them. keys instead goes as a function call with the names as data. A kind marks
 * calls where only the latest waiting one matters.
 */
#include "core/page_calls.h"

#include "core/app.h"
#include "core/bridge.h"
#include "core/windows.h"

#include <cmath>

using nlohmann::json;

// function takes priority over kind, and kind over plain eval. A call with both function and kind
// set goes through call_page_function, and its kind is not used.
void send(App& app, const PageCall& call) {
    if (!call.function.empty())
        app.shell.call_page_function(call.window, call.function, call.texts);
    else if (!call.kind.empty())
        app.shell.eval_latest(call.window, call.kind, call.script);
    else
        app.shell.eval(call.window, call.script);
}

namespace {

PageCall script_in(const std::string& window, std::string script, std::string kind = {}) {
    PageCall call;
    call.window = window;
    call.script = std::move(script);
    call.kind = std::move(kind);
    return call;
}

// Every cat call targets the cat window, and the && makes the call do nothing on a page where WT
// is not defined.
PageCall in_cat(const std::string& function, const std::vector<json>& args = {}) {
    return script_in(cat_label, page_call("window.WT && WT." + function, args));
}

// Halves to even, as printing with a fixed number of decimals does.
double rounded(double value, double scale) {
    // nearbyint follows the rounding mode, which rounds ties to even by default. For example,
    // rounded(0.25, 10) scales to 2.5 and gives 0.2, while rounded(0.75, 10) gives 0.8.
    return std::nearbyint(value * scale) / scale;
}

// Calm, and any value outside the enum, leave the switch and reach the final return.
const char* stage_name(cat_calls::SwatStage stage) {
    using cat_calls::SwatStage;
    switch (stage) {
    case SwatStage::Warn:
        return "warn";
    case SwatStage::NoNo:
        return "nono";
    case SwatStage::Leave:
        return "leave";
    case SwatStage::Hit:
        return "hit";
    case SwatStage::Back:
        return "back";
    case SwatStage::Calm:
        break;
    }
    return "calm"; // any stage the page does not know clears its guard poses
}

// Appended to a load expression, so play runs when the value the load returns resolves, not at
// once.
constexpr const char* play_click = ".then(() => __kb.play())";

} // namespace

namespace cat_calls {

PageCall toggle() {
    return in_cat("toggle");
}

PageCall reset() {
    return in_cat("reset");
}

PageCall dropped() {
    return in_cat("dropped");
}

PageCall skip() {
    return in_cat("skip");
}

PageCall mode(const std::string& mode) {
    return in_cat("mode", {mode});
}

PageCall set(const std::string& key, const json& value) {
    return in_cat("set", {key, value});
}

PageCall coat(const std::string& id) {
    return in_cat("coat", {id});
}

PageCall accessory(const std::string& slot, const std::string& id) {
    return in_cat("accessory", {slot, id});
}

PageCall clear_accessories() {
    return in_cat("accessory", {"clear"});
}

PageCall look(double x, double y, bool inside, double nx, double ny) {
    // Keeps one decimal for CSS pixels and four for monitor fractions: x = 103.46 becomes 103.5,
    // and nx = 0.123456 becomes 0.1235. Kind look lets a newer position replace one still waiting.
    PageCall call = in_cat(
        "look", {rounded(x, 10), rounded(y, 10), inside, rounded(nx, 1e4), rounded(ny, 1e4)});
    call.kind = "look";
    return call;
}

PageCall key(const std::string& code) {
    return in_cat("key", {code});
}

// Sent by function, not by script, so the key names travel as the call's texts.
PageCall keys(std::vector<std::string> codes) {
    PageCall call;
    call.window = cat_label;
    call.function = "WT.keys";
    call.texts = std::move(codes);
    return call;
}

PageCall click(int button) {
    return in_cat("click", {button});
}

PageCall scroll(int direction) {
    return in_cat("scroll", {direction});
}

PageCall swat(SwatStage stage) {
    return in_cat("swat", {stage_name(stage)});
}

PageCall swat_aim(double dx, double dy) {
    // llround rounds halves away from zero, unlike rounded: 2.5 gives 3 and -2.5 gives -3.
    return in_cat("swatAim", {std::llround(dx), std::llround(dy)});
}

PageCall request_walk_kit() {
    // The kit is the page's answer, so it travels back through the bridge's own invoke function.
    return script_in(cat_label, "window.__invoke && __invoke('walk_kit', { kit: window.WT ? "
                                "WT.walkKit() : null }).catch(() => {})");
}

} // namespace cat_calls

namespace keyboard_calls {

std::string load_preset(const std::string& preset) {
    return page_call("__kb.preset", {preset});
}

std::string load_sample(const std::string& data_url) {
    return page_call("__kb.load", {json::array({data_url})});
}

PageCall try_preset(const std::string& preset) {
    return script_in(cat_label, load_preset(preset) + play_click);
}

PageCall try_sample(const std::string& data_url) {
    return script_in(cat_label, load_sample(data_url) + play_click);
}

PageCall restore_sample(const std::string& data_url) {
    return script_in(cat_label, load_sample(data_url));
}

PageCall off() {
    return script_in(cat_label, page_call("__kb.off", {}));
}

// Kind click keeps only the latest waiting click while the page is not ready, so that click sounds
// once.
PageCall click(const std::string& window) {
    // Clicks for keys pressed while the page loads would all sound at once when it is up.
    return script_in(window, page_call("window.__kb && __kb.play", {}), "click");
}

} // namespace keyboard_calls

namespace panel_calls {

PageCall render(const json& model, const json& history) {
    return script_in(panel_label, page_call("window.PANEL && PANEL.render", {model, history}),
                     "render");
}

} // namespace panel_calls

namespace walk_calls {

// Repeats on one page find __going already set and do nothing.
PageCall go(const json& payload) {
    // Handed over again until the overlay reports its reach: only the first one starts it.
    return script_in(walk_label,
                     "if (window.__go && !window.__going) { window.__going = true; " +
                         page_call("window.__go", {payload}) + "; }",
                     "go");
}

PageCall shown() {
    return script_in(walk_label, page_call("window.WALK && WALK.shown", {}));
}

} // namespace walk_calls
