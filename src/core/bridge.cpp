/*
 * Routes page invocations to the program's handlers and builds calls back into the page.
 * handle_invoke finds the command by name, bounds the nesting of its JSON arguments, parses them
 * and hands them to a runner. wt, walk and walk_kit run at once on the calling thread, while panel
 * and native are queued on app.workers->tasks and reply from there. Every path replies, either
 * with an error or from its runner.
 */
#include "core/bridge.h"

#include "shell/json_depth.h"

using nlohmann::json;

extern const unsigned char bridge_js[];
extern const std::size_t bridge_js_size;

const std::string& bridge_script() {
    // Built on the first call from the embedded bytes and shared by every later caller.
    static const std::string script(reinterpret_cast<const char*>(bridge_js), bridge_js_size);
    return script;
}

namespace {

using Handler = void (*)(App&, const BridgeHandlers&, const json&, const shell::Invocation&,
                         const shell::Reply&);

const json* member(const json& args, const char* name) {
    auto it = args.find(name);
    return it == args.end() ? nullptr : &*it;
}

// Runs `act` at once with the one argument a command takes, then answers null.
template <class Act>
void run_now(const json& args, const char* name, const shell::Reply& reply, Act act) {
    const json* value = member(args, name);
    if (!value) return reply(false, std::string("missing argument ") + name);
    act(*value);
    // The page hears null even when no handler is registered for the command.
    reply(true, "null");
}

void run_wt(App& app, const BridgeHandlers& h, const json& args, const shell::Invocation& inv,
            const shell::Reply& reply) {
    run_now(args, "msg", reply, [&](const json& msg) {
        if (h.wt) h.wt(app, msg, inv.window);
    });
}

void run_walk(App& app, const BridgeHandlers& h, const json& args, const shell::Invocation&,
              const shell::Reply& reply) {
    run_now(args, "msg", reply, [&](const json& msg) {
        if (h.walk) h.walk(app, msg);
    });
}

void run_walk_kit(App& app, const BridgeHandlers& h, const json& args, const shell::Invocation&,
                  const shell::Reply& reply) {
    run_now(args, "kit", reply, [&](const json& kit) {
        if (h.walk_kit) h.walk_kit(app, kit);
    });
}

// Runs `task` on the app's task queue; a full queue refuses the call, and the page hears so.
void run_as_task(App& app, const shell::Reply& reply, std::function<void()> task) {
    if (!app.workers->tasks.post(std::move(task))) reply(false, "too many commands waiting");
}

void run_panel(App& app, const BridgeHandlers& h, const json& args, const shell::Invocation&,
               const shell::Reply& reply) {
    const json* msg = member(args, "msg");
    if (!msg) return reply(false, "missing argument msg");
    // The task keeps copies of the message, handler and reply because args is a local of
    // handle_invoke and is gone by the time a worker runs; only app is held by reference.
    run_as_task(app, reply, [&app, handler = h.panel, msg = *msg, reply] {
        if (handler) handler(app, msg);
        reply(true, "null");
    });
}

void run_native(App& app, const BridgeHandlers& h, const json& args, const shell::Invocation& inv,
                const shell::Reply& reply) {
    const json* cmd = member(args, "cmd");
    const json* arg = member(args, "arg");
    if (!cmd || !cmd->is_string()) return reply(false, "invalid argument cmd");
    if (!arg || !arg->is_string()) return reply(false, "invalid argument arg");
    run_as_task(app, reply,
                [&app, handler = h.native, cmd = cmd->get<std::string>(),
                 arg = arg->get<std::string>(), window = inv.window, reply] {
                    // A missing native handler answers the empty string; the answer goes back as a
                    // JSON string, with invalid UTF-8 replaced rather than thrown on, so ok
                    // reaches the page as "ok".
                    std::string answer = handler ? handler(app, cmd, arg, window) : std::string();
                    reply(true, json(answer).dump(-1, ' ', false, json::error_handler_t::replace));
                });
}

struct Command {
    const char* name;
    Handler run;
};

constexpr Command commands[] = {
    {"wt", run_wt},       {"walk", run_walk},     {"walk_kit", run_walk_kit},
    {"panel", run_panel}, {"native", run_native},
};

} // namespace

void handle_invoke(App& app, const BridgeHandlers& handlers, const shell::Invocation& invocation,
                   const shell::Reply& reply) {
    for (const Command& command : commands) {
        if (invocation.command != command.name) continue;
        // Copies and writes of a parsed value recurse once per level: measure first.
        if (shell::nested_deeper_than(invocation.args_json, shell::max_json_depth))
            return reply(false, "the arguments are nested too deeply");
        // Parsed without exceptions: malformed text gives a discarded value, which fails the
        // object check below.
        json args = json::parse(invocation.args_json, nullptr, false);
        if (!args.is_object()) return reply(false, "the arguments are not an object");
        return command.run(app, handlers, args, invocation, reply);
    }
    // Reached only when no name in commands matches; the depth check runs only for known commands.
    reply(false, "unknown command " + invocation.command);
}

std::string page_call(const std::string& function, const std::vector<json>& args) {
    std::string call = function + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) call += ", ";
        // ASCII only: U+2028 and U+2029 end a line in older script engines.
        call += args[i].dump(-1, ' ', true, json::error_handler_t::replace);
    }
    return call + ")";
}
