// Starting the desktop shell: what the host hands it, and the road from pages to host commands.
#pragma once

#include "shell/shell.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The one native message handler of every web view; the bridge script talks only through it.
inline constexpr const char* message_handler_name = "quillory";

// What the bridge script sends once the page's own script has run: the shell's own command, which
// lets the calls that waited for the page go and is never handed to the host.
inline constexpr const char* page_ready_command = "page_ready";

// A page's call of a host command, as it arrived from the page bridge.
struct Invocation {
    std::string command;
    std::string args_json; // the argument object as JSON text
    std::string window;    // label of the calling window
};

// Answers one invocation, from any thread, exactly once: `ok` with the answer as JSON text,
// or a refusal with its text (the page's promise rejects with it).
using Reply = std::function<void(bool ok, std::string text)>;

struct PageResponse {
    int status = 200;
    std::string content_type;
    std::string body;
};

// An RGBA picture: 4 bytes a pixel, rows top-down.
struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct ShellConfig {
    std::string name; // the program's name, in the shell's own messages
    std::string app_id;
    std::string scheme; // the program's own URI scheme; pages are scheme://app/<page>
    std::optional<Icon> default_icon;
    // Answers every request for the program's own pages; `path` may carry a query.
    std::function<PageResponse(std::string_view path)> serve_page;
    // Runs on the main thread for every page-bridge invocation.
    std::function<void(Invocation, Reply)> invoke;
    // Runs once on the main thread before any window exists; an error text is fatal.
    std::function<std::optional<std::string>(Shell&, std::vector<std::string> args)> setup;
    // Runs on the main thread when a second launch hands over its arguments and folder.
    std::function<void(std::vector<std::string> args, std::string cwd)> second_instance;
    // Runs when the process ends without the host asking: on the main thread when it is asked to
    // end (SIGTERM, SIGINT, SIGHUP), and it then ends by that signal; or, on the thread that
    // found out, when the display's connection is lost, and it then ends as the toolkit ends it.
    std::function<void()> terminate;
};

// Builds the shell and runs its event loop; never returns. The process ends with the code
// given to Shell::exit, or 101 with "<name> failed to start" when the shell cannot be built.
[[noreturn]] void run_shell(ShellConfig config, int argc, char** argv);

// Decodes PNG bytes; nothing when they are not a picture.
std::optional<Icon> decode_png(const unsigned char* data, std::size_t size);

// The page URL the shell loads for an asset path such as "index.html".
std::string page_url(std::string_view scheme, std::string_view page);

} // namespace shell
