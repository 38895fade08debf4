// The entry point: builds the application context, configures the shell and runs its loop.
#include "core/app_context.h"
#include "core/assets.h"
#include "core/bridge.h"
#include "core/folders.h"
#include "core/threads.h"
#include "guard/walk_commands.h"
#include "main/cat_messages.h"
#include "main/command_line.h"
#include "main/native_command.h"
#include "main/startup.h"
#include "main/wiring.h"
#include "menu/panel_command.h"
#include "shell/platform.h"
#include "shell/runner.h"

#include <cstdio>
#include <exception>
#include <memory>

extern const unsigned char embedded_icon_png[];
extern const std::size_t embedded_icon_png_size;

namespace {

constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;

[[noreturn]] void run_app(int argc, char** argv) {
    std::optional<AppContext> context;
    run_with_stack(context_stack_bytes, [&context] {
        try {
            context = build_app_context(embedded_assets(), embedded_icon_png,
                                        embedded_icon_png_size, shell::decode_png);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "creating the application context failed: %s\n", error.what());
            end_process(101);
        }
    });

    // Lives until the process ends: handlers and workers hold references to it.
    static std::unique_ptr<App> app;
    static BridgeHandlers handlers;
    handlers.wt = handle_wt;
    handlers.walk = handle_walk;
    handlers.walk_kit = handle_walk_kit;
    handlers.native = native_command;
    handlers.panel = panel_command;

    shell::ShellConfig config;
    config.name = product_name;
    config.app_id = app_identifier;
    config.scheme = "quillory";
    config.default_icon = context->default_icon;
    config.serve_page = [assets = context->assets](std::string_view path) {
        AssetResponse response = serve_asset(*assets, path);
        return shell::PageResponse{response.status, std::move(response.content_type),
                                   std::move(response.body)};
    };
    config.invoke = [](shell::Invocation invocation, shell::Reply reply) {
        handle_invoke(*app, handlers, invocation, reply);
    };
    // Before the toolkit opens its display.
    static shell::Platform platform = shell::make_platform();
    config.setup = [icon = context->default_icon](
                       shell::Shell& shell,
                       std::vector<std::string> args) -> std::optional<std::string> {
        auto data_dir = resolve_data_dir();
        if (!data_dir)
            return "the data folder cannot be resolved (neither XDG_CONFIG_HOME nor HOME)";
        app = std::make_unique<App>(App{shell, std::move(args), nullptr});
        wire_features(*app);
        app->tray = platform.tray.get();
        app->input = platform.input.get();
        app->desktop = platform.desktop.get();
        app->accessibility = platform.accessibility.get();
        app->icon = icon;
        return setup_app(*app, *data_dir);
    };
    config.second_instance = [](std::vector<std::string>, std::string) {
        if (app && app->shared) on_second_instance(*app);
    };
    config.terminate = [] {
        if (app && app->shared) flush_prefs(*app->shared);
    };
    shell::run_shell(std::move(config), argc, argv);
}

} // namespace

int main(int argc, char** argv) {
    // Before the toolkit and the single-instance hand-over: no display needed, and a running
    // Quillory is never reached.
    if (auto text = answer_without_starting({argv, argv + argc})) {
        std::fputs(text->c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    run_app(argc, argv);
}
