// The GTK application: single instance on the session bus (a lock file where there is none),
// the program's URI scheme, and the hand-over of the command line.
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/tile_painting.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <glib-unix.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace shell {

std::string page_url(std::string_view scheme, std::string_view page) {
    return std::string(scheme) + "://app/" + std::string(page);
}

namespace gtk {
namespace {

struct Runtime {
    ShellConfig config;
    GtkApplication* application = nullptr;
    std::unique_ptr<GtkShell> shell;
};

[[noreturn]] void fail(const std::string& name, const std::string& reason) {
    std::fprintf(stderr, "%s failed to start: %s\n", name.c_str(), reason.c_str());
    std::fflush(nullptr);
    _exit(101);
}

// The path of a request for the program's own origin, query included.
std::string request_path(const char* uri, const std::string& scheme) {
    std::string text = uri ? uri : "";
    std::string prefix = scheme + "://app";
    if (text.rfind(prefix, 0) == 0) return text.substr(prefix.size());
    auto authority = text.find("://");
    if (authority == std::string::npos) return "/";
    auto path = text.find('/', authority + 3);
    return path == std::string::npos ? "/" : text.substr(path);
}

void finish_request(WebKitURISchemeRequest* request, const PageResponse& page) {
    GBytes* bytes = g_bytes_new(page.body.data(), page.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(page.body.size()));
    webkit_uri_scheme_response_set_status(response, page.status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, page.content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

#ifdef QUILLORY_TEST_HOOKS
// Only in the build the end-to-end tests make of the program: QUILLORY_TEST_PAGE_DELAY_MS holds
// every page (a request for an .html file) back that many milliseconds, at most a minute, as a
// machine too busy to load it would, so that a test can call a page that is still loading.
guint test_page_delay_ms() {
    static const guint delay = [] {
        const char* text = std::getenv("QUILLORY_TEST_PAGE_DELAY_MS");
        unsigned long ms = text ? std::strtoul(text, nullptr, 10) : 0;
        return static_cast<guint>(std::min(ms, 60000UL));
    }();
    return delay;
}

bool is_page(std::string path) {
    path = path.substr(0, path.find_first_of("?#"));
    return g_str_has_suffix(path.c_str(), ".html");
}

struct LateAnswer {
    WebKitURISchemeRequest* request;
    PageResponse page;
};

// Whether the answer to `request` was put off.
bool answer_late(WebKitURISchemeRequest* request, const std::string& path, PageResponse& page) {
    guint delay = test_page_delay_ms();
    if (delay == 0 || !is_page(path)) return false;
    auto* late = new LateAnswer{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), std::move(page)};
    g_timeout_add(
        delay,
        [](gpointer data) -> gboolean {
            auto* late = static_cast<LateAnswer*>(data);
            finish_request(late->request, late->page);
            g_object_unref(late->request);
            delete late;
            return G_SOURCE_REMOVE;
        },
        late);
    return true;
}
#endif

void serve_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* runtime = static_cast<Runtime*>(data);
    std::string path =
        request_path(webkit_uri_scheme_request_get_uri(request), runtime->config.scheme);
    PageResponse page = runtime->config.serve_page(path);
#ifdef QUILLORY_TEST_HOOKS
    if (answer_late(request, path, page)) return;
#endif
    finish_request(request, page);
}

void register_scheme(Runtime& runtime) {
    WebKitWebContext* context = webkit_web_context_get_default();
    const char* scheme = runtime.config.scheme.c_str();
    webkit_web_context_register_uri_scheme(context, scheme, serve_request, &runtime, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
}

std::vector<std::string> arguments_of(GApplicationCommandLine* command_line) {
    int argc = 0;
    char** argv = g_application_command_line_get_arguments(command_line, &argc);
    std::vector<std::string> args(argv, argv + argc);
    g_strfreev(argv);
    return args;
}

int on_command_line(GApplication* application, GApplicationCommandLine* command_line,
                    gpointer data) {
    auto* runtime = static_cast<Runtime*>(data);
    if (g_application_command_line_get_is_remote(command_line)) {
        const char* cwd = g_application_command_line_get_cwd(command_line);
        runtime->config.second_instance(arguments_of(command_line), cwd ? cwd : "");
        return 0;
    }
    if (runtime->shell) return 0;
    // The loop must survive moments without any window (between the tour and the cat).
    g_application_hold(application);
    runtime->shell = std::make_unique<GtkShell>(runtime->config, runtime->application);
    if (runtime->config.default_icon) {
        const Icon& icon = *runtime->config.default_icon;
        GdkPixbuf* pixbuf =
            gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                     icon.height, icon.width * 4, nullptr, nullptr);
        gtk_window_set_default_icon(pixbuf);
        g_object_unref(pixbuf);
    }
    if (auto error = runtime->config.setup(*runtime->shell, arguments_of(command_line)))
        fail(runtime->config.name, *error);
    return 0;
}

// Without a session bus GApplication cannot tell whether another instance runs: a lock file in
// the runtime folder stands in. Held for the life of the process.
bool another_instance_holds_lock(const std::string& app_id) {
    std::string path = std::string(g_get_user_runtime_dir()) + "/" + app_id + ".lock";
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    return flock(fd, LOCK_EX | LOCK_NB) != 0;
}

// Runs in the main loop, not in the signal handler: GLib's handler only wakes the loop, so the
// host may take locks and wait here. Then the signal ends the process as it would have.
gboolean on_end_signal(gpointer data) {
    auto* ending = static_cast<std::pair<Runtime*, int>*>(data);
    if (ending->first->config.terminate) ending->first->config.terminate();
    std::fflush(nullptr);
    ::signal(ending->second, SIG_DFL);
    ::raise(ending->second);
    return G_SOURCE_REMOVE;
}

// The cat's place on the screen, keeping it above everything on a break, the input relay and the
// guard all speak X11: on a Wayland session the windows go through XWayland, unless the user has
// chosen a backend with GDK_BACKEND.
void prefer_x11_backend() {
    if (!g_getenv("GDK_BACKEND")) gdk_set_allowed_backends("x11");
}

// Losing the display (its server ended, the session closed) ends the process through the
// toolkit's own handler, at once and on whichever thread's connection found out: the host gets
// to write what it still holds first, once, while other threads that find out wait for it.
Runtime* display_runtime = nullptr;
XIOErrorHandler toolkit_display_lost = nullptr;
std::once_flag display_lost_told;

int on_display_lost(Display* display) {
    std::call_once(display_lost_told, [] {
        if (display_runtime && display_runtime->config.terminate)
            display_runtime->config.terminate();
        std::fflush(nullptr);
    });
    return toolkit_display_lost ? toolkit_display_lost(display) : 0;
}

void watch_display_loss(Runtime& runtime) {
    display_runtime = &runtime;
    toolkit_display_lost = XSetIOErrorHandler(on_display_lost);
}

void watch_end_signals(Runtime& runtime) {
    static std::pair<Runtime*, int> endings[] = {
        {&runtime, SIGTERM}, {&runtime, SIGINT}, {&runtime, SIGHUP}};
    for (auto& ending : endings)
        g_unix_signal_add(ending.second, on_end_signal, &ending);
}

} // namespace
} // namespace gtk

void run_shell(ShellConfig config, int argc, char** argv) {
    using namespace gtk;
    adopt_main_thread();
    prefer_x11_backend();
    // GTK names every window's WM_CLASS after the program ("app.quillory.windows",
    // "App.quillory.windows"), so task bars match the windows to the desktop entry of the same
    // name. The name people read stays the product's.
    g_set_prgname(config.app_id.c_str());
    g_set_application_name(config.name.c_str());
    if (!gtk_init_check(&argc, &argv)) fail(config.name, "cannot open the display");

    static Runtime runtime;
    runtime.config = std::move(config);
    runtime.application =
        gtk_application_new(runtime.config.app_id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    GError* error = nullptr;
    if (!g_application_register(G_APPLICATION(runtime.application), nullptr, &error)) {
        std::string reason = error ? error->message : "the application could not register";
        g_clear_error(&error);
        fail(runtime.config.name, reason);
    }
    bool remote = g_application_get_is_remote(G_APPLICATION(runtime.application));
    if (!remote && !g_application_get_dbus_connection(G_APPLICATION(runtime.application)) &&
        another_instance_holds_lock(runtime.config.app_id)) {
        std::fflush(nullptr);
        _exit(0);
    }
    if (!remote) {
        choose_tile_painting(gdk_display_get_default()); // before the web context exists
        register_scheme(runtime);
        watch_end_signals(runtime);
        watch_display_loss(runtime);
    }
    g_signal_connect(runtime.application, "command-line", G_CALLBACK(on_command_line), &runtime);
    int status = g_application_run(G_APPLICATION(runtime.application), argc, argv);
    std::fflush(nullptr);
    _exit(status);
}

} // namespace shell
