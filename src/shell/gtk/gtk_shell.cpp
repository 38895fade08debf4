#include "shell/gtk/gtk_shell.h"

#include "shell/gtk/window_fit.h"
#include "shell/gtk/window_picture.h"
#include "shell/json_depth.h"

#include <cairo-xlib.h>
#include <gdk/gdkx.h>
#include <nlohmann/json.hpp>

#include <X11/Xatom.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace shell::gtk {

namespace {

int window_scale(GtkWindow* window) {
    return gtk_widget_get_scale_factor(GTK_WIDGET(window));
}

bool has_scheme(const char* uri, const std::string& scheme) {
    return uri && g_str_has_prefix(uri, (scheme + ":").c_str());
}

// Pages may only ever show the program's own pages: every navigation elsewhere, and every
// request for a new window, is refused.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
    auto* shell = static_cast<GtkShell*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
        !has_scheme(uri, shell->config().scheme)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

struct MessageContext {
    GtkShell* shell;
    std::string label;
};

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer data) {
    auto* context = static_cast<MessageContext*>(data);
    WindowRecord* record = context->shell->find(context->label);
    if (!record) {
        webkit_script_message_reply_return_error_message(reply, "the window is gone");
        return TRUE;
    }
    context->shell->deliver_message(*record, value, reply);
    return TRUE;
}

// Runs first in the top-level page (not its frames) at every document load.
void add_start_script(WebKitUserContentManager* content, const std::string& text) {
    WebKitUserScript* script =
        webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

// No window of ours offers the engine's own menu (Back, Forward, Stop, Reload).
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
    return TRUE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    record->calls.loading(); // calls wait for the page that is loaded in its place
    if (record->on_event) record->on_event({WindowEventKind::PageProcessEnded, {}});
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    if (event == WEBKIT_LOAD_STARTED) record->calls.loading();
    if (event == WEBKIT_LOAD_COMMITTED) record->calls.committed();
}

// Configure events also come for restacking: only a new position or size is a move. Until a
// handler listens nothing is recorded, so the first place it hears of is reported to it. Position
// and size are one reading of the display server's, as it stands when the event is handled.
void report_position(WindowRecord& record) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(record.window));
    if (!record.on_event || !window) return;
    int scale = window_scale(record.window);
    GdkRectangle frame;
    gdk_window_get_frame_extents(window, &frame);
    Point position{frame.x * scale, frame.y * scale};
    Size size{static_cast<unsigned>(frame.width * scale),
              static_cast<unsigned>(frame.height * scale)};
    if (position == record.last_position && size == record.last_size) return;
    record.last_position = position;
    record.last_size = size;
    if (record.on_event) record.on_event({WindowEventKind::Moved, position, size});
}

// While a window manager frames a window, the frame may stand anywhere for a moment (often at
// the screen's corner), and nothing tells the window when the frame then goes to its place: a
// position read before the window is mapped is no place of the window's. It is read again when
// the window maps.
gboolean on_configure(GtkWidget* widget, GdkEvent*, gpointer data) {
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window || (gdk_window_get_state(window) & GDK_WINDOW_STATE_WITHDRAWN)) return FALSE;
    report_position(*static_cast<WindowRecord*>(data));
    return FALSE;
}

gboolean on_map(GtkWidget*, GdkEvent*, gpointer data) {
    report_position(*static_cast<WindowRecord*>(data));
    return FALSE;
}

gboolean on_delete(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* record = static_cast<WindowRecord*>(data);
    GtkShell* shell = record->shell;
    const std::string label = record->label;
    const bool closable = record->closable;
    // The handler may destroy this very window (the tour's does), and with it the record and
    // the handler itself: it runs from a copy, and the record is not touched after it.
    if (WindowEventHandler handler = record->on_event)
        handler({WindowEventKind::CloseRequested, {}});
    WindowRecord* still = shell->find(label);
    if (!still || still->window != GTK_WINDOW(widget)) return TRUE; // gone already
    return closable ? FALSE : TRUE;                                 // TRUE keeps the window
}

void on_destroy(GtkWidget* widget, gpointer data) {
    static_cast<GtkShell*>(data)->forget(GTK_WINDOW(widget));
}

// A fixed size is a minimum equal to the maximum: the window manager then offers neither resizing
// nor maximising, and the program can still change the size itself. A window the program places
// says so in the same hints, or a window manager would place it anew each time it is shown.
GdkWindowHints fixed_size_hints(const WindowRecord& record, int width, int height,
                                GdkGeometry& hints) {
    hints = GdkGeometry{};
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    return GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE |
                          (record.placed ? GDK_HINT_USER_POS : 0));
}

void size_window(WindowRecord& record, int width, int height) {
    if (!record.resizable) {
        GdkGeometry hints;
        GdkWindowHints mask = fixed_size_hints(record, width, height, hints);
        gtk_window_set_geometry_hints(record.window, nullptr, &hints, mask);
    }
    gtk_window_resize(record.window, width, height);
}

// The toolkit sends a hidden window's place when it maps only if that differs from the last place
// it asked for itself, and knows nothing of moves made since: a shown window moved past it, or a
// hidden one the window manager left elsewhere would show there. The window itself goes too, at
// the size the toolkit will show it with.
void place_hidden(WindowRecord& record, int x, int y, int width, int height) {
    gtk_window_move(record.window, x, y);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(record.window));
    if (gdk_window) gdk_window_move_resize(gdk_window, x, y, width, height);
}

// The desktop holds the pointer while it moves a window and tells the window nothing when the move
// ends: the drag is over once the button is up, whether it was released, the move cancelled, or
// the desktop refused to start it.
constexpr guint drag_poll_ms = 40;

// The engine still holds the button that began the drag, and takes the next press for part of
// it: the release the desktop kept is handed to the view.
void release_button(WindowRecord& record, GdkDevice* pointer) {
    GtkWidget* view = GTK_WIDGET(record.view);
    GdkWindow* window = gtk_widget_get_window(view);
    if (!window) return;
    GdkEvent* release = gdk_event_new(GDK_BUTTON_RELEASE);
    release->button.window = GDK_WINDOW(g_object_ref(window));
    release->button.send_event = TRUE;
    release->button.time = GDK_CURRENT_TIME;
    release->button.button = 1;
    release->button.state = GDK_BUTTON1_MASK;
    gdk_event_set_device(release, pointer);
    gdk_window_get_device_position_double(window, pointer, &release->button.x, &release->button.y,
                                          nullptr);
    gdk_device_get_position_double(pointer, nullptr, &release->button.x_root,
                                   &release->button.y_root);
    gtk_widget_event(view, release);
    gdk_event_free(release);
}

struct DragWatch {
    GtkShell* shell;
    std::string label;
    GtkWindow* window;
    GdkDevice* pointer;
};

gboolean poll_drag(gpointer data) {
    auto* watch = static_cast<DragWatch*>(data);
    WindowRecord* record = watch->shell->find(watch->label);
    if (!record || record->window != watch->window) return G_SOURCE_REMOVE; // gone meanwhile
    GdkModifierType mask{};
    GdkWindow* root = gdk_screen_get_root_window(gtk_widget_get_screen(GTK_WIDGET(watch->window)));
    gdk_device_get_state(watch->pointer, root, nullptr, &mask);
    if (mask & GDK_BUTTON1_MASK) return G_SOURCE_CONTINUE;
    release_button(*record, watch->pointer);
    if (record->on_event) record->on_event({WindowEventKind::DragEnded, {}});
    return G_SOURCE_REMOVE;
}

void watch_drag_end(WindowRecord& record) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(record.window));
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    g_timeout_add_full(G_PRIORITY_DEFAULT, drag_poll_ms, poll_drag,
                       new DragWatch{record.shell, record.label, record.window, pointer},
                       [](gpointer data) { delete static_cast<DragWatch*>(data); });
}

GdkRGBA backdrop_colour(bool on, bool transparent) {
    if (on) return {0.12, 0.11, 0.16, 0.45};
    return transparent ? GdkRGBA{0, 0, 0, 0} : GdkRGBA{1, 1, 1, 1};
}

} // namespace

Monitor describe_monitor(GdkMonitor* monitor) {
    GdkRectangle area, work;
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    int scale = gdk_monitor_get_scale_factor(monitor);
    auto size = [scale](int length) { return static_cast<unsigned>(std::max(0, length * scale)); };
    return Monitor{{area.x * scale, area.y * scale},
                   {size(area.width), size(area.height)},
                   {work.x * scale, work.y * scale},
                   {size(work.width), size(work.height)},
                   static_cast<double>(scale)};
}

GtkShell::GtkShell(const ShellConfig& config, GtkApplication* application)
    : config_(config), application_(application), context_(webkit_web_context_get_default()) {}

void GtkShell::run_on_main(std::function<void()> work) {
    post_to_main(std::move(work));
}

void GtkShell::start_timer(std::chrono::milliseconds first, TimerTick tick) {
    start_main_timer(first, std::move(tick));
}

WindowRecord* GtkShell::find(const std::string& label) {
    auto it = windows_.find(label);
    return it == windows_.end() ? nullptr : it->second.get();
}

void GtkShell::forget(GtkWindow* window) {
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->second->window != window) continue;
        auto record = std::move(it->second);
        windows_.erase(it);
        record->calls.close();
        if (record->on_event) record->on_event({WindowEventKind::Destroyed, {}});
        return;
    }
}

void GtkShell::deliver_message(WindowRecord& record, JSCValue* value,
                               WebKitScriptMessageReply* reply) {
    // Only the program's own pages may reach the host.
    if (!has_scheme(webkit_web_view_get_uri(record.view), config_.scheme) ||
        !jsc_value_is_string(value)) {
        webkit_script_message_reply_return_error_message(reply, "refused");
        return;
    }
    char* text = jsc_value_to_string(value);
    std::optional<PageCall> call = read_page_call(text);
    g_free(text);
    if (!call) {
        webkit_script_message_reply_return_error_message(reply, "malformed call");
        return;
    }
    Invocation invocation{std::move(call->command), std::move(call->args_json), record.label};

    // The reply may come from any thread; it is handed back on the main thread, once.
    webkit_script_message_reply_ref(reply);
    auto pending = std::shared_ptr<WebKitScriptMessageReply>(
        reply, [](WebKitScriptMessageReply* r) { webkit_script_message_reply_unref(r); });
    // The answer is a value of the same script context the message came from.
    auto context =
        std::shared_ptr<JSCContext>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))),
                                    [](JSCContext* c) { g_object_unref(c); });
    auto answered = std::make_shared<std::atomic<bool>>(false);
    Reply answer = [this, pending, context, answered](bool ok, std::string result) {
        if (answered->exchange(true)) return;
        post_to_main([pending, context, ok, result = std::move(result)] {
            if (!ok) {
                webkit_script_message_reply_return_error_message(pending.get(), result.c_str());
                return;
            }
            JSCValue* answer_value = jsc_value_new_string(context.get(), result.c_str());
            webkit_script_message_reply_return_value(pending.get(), answer_value);
            g_object_unref(answer_value);
        });
    };
    if (invocation.command == page_ready_command) {
        record.calls.ready();
        return answer(true, "null");
    }
    config_.invoke(std::move(invocation), std::move(answer));
}

std::optional<std::string> GtkShell::create_window(const WindowSpec& look) {
    return wait_on_main([this, &look] { return build_on_main(look); });
}

std::optional<std::string> GtkShell::build_on_main(const WindowSpec& look) {
    if (windows_.count(look.label)) return "a window labelled " + look.label + " already exists";

    auto record = std::make_unique<WindowRecord>();
    record->shell = this;
    record->label = look.label;
    const bool transparent = look.transparent || look.overlay;
    const bool focusable = look.focusable && !look.overlay;
    record->transparent = transparent;
    record->page = look.page;
    record->closable = look.closable;
    record->calls = PageCallQueue(look.label, [name = config_.name](const std::string& line) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), line.c_str());
    });

    GtkWidget* window = gtk_application_window_new(application_);
    if (!window) return std::string("the window could not be created");
    gtk_window_set_title(GTK_WINDOW(window), look.title.c_str());
    if (transparent) {
        // Without a visual that carries alpha the window would be an opaque black box.
        GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window));
        if (!visual) {
            gtk_widget_destroy(window);
            return std::string("the display offers no transparent windows (no RGBA visual)");
        }
        gtk_widget_set_visual(window, visual);
        gtk_widget_set_app_paintable(window, TRUE);
    }
    gtk_window_set_decorated(GTK_WINDOW(window), look.decorated);
    gtk_window_set_keep_above(GTK_WINDOW(window), look.always_on_top || look.overlay);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window), look.skip_taskbar || look.overlay);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window), look.skip_taskbar || look.overlay);
    gtk_window_set_accept_focus(GTK_WINDOW(window), focusable);
    gtk_window_set_focus_on_map(GTK_WINDOW(window), focusable);
    if (look.overlay) {
        // An empty input shape: every click falls through to the windows below. Unmanaged,
        // because a window manager's frame around it (openbox's) would catch the clicks itself.
        gtk_widget_realize(window);
        gdk_window_set_override_redirect(gtk_widget_get_window(window), TRUE);
        cairo_region_t* nowhere = cairo_region_create();
        gtk_widget_input_shape_combine_region(window, nowhere);
        cairo_region_destroy(nowhere);
    }
    // Not maximisable: the fixed size set below already takes maximising away. (A dialog type
    // would too, but a dialog without a parent is kept above every window of the program, the
    // cat lying across the screen included.)
    if (look.centered) gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_default_size(GTK_WINDOW(window), look.width, look.height);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    add_start_script(content, look.init_script);
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content, message_handler_name, nullptr);
    std::string signal = std::string("script-message-with-reply-received::") + message_handler_name;
    g_signal_connect_data(
        content, signal.c_str(), G_CALLBACK(on_script_message),
        new MessageContext{this, look.label},
        [](gpointer data, GClosure*) { delete static_cast<MessageContext*>(data); },
        GConnectFlags(0));

    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                              "user-content-manager", content, "website-policies",
                                              policies, nullptr));
    g_object_unref(policies);
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    GdkRGBA background = backdrop_colour(false, transparent);
    webkit_web_view_set_background_color(view, &background);
    if (look.overlay) gtk_widget_set_can_focus(GTK_WIDGET(view), FALSE);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);

    record->resizable = look.resizable;
    record->window = GTK_WINDOW(window);
    record->view = view;
    size_window(*record, look.width, look.height);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));

    record->page_width = look.width;
    record->page_height = look.height;
    if (look.decorated && !look.resizable && !transparent) {
        fit_before_showing(*record);
        refit_when_mapped(*record);
    }
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     record.get());
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), record.get());
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), record.get());
    g_signal_connect(window, "map-event", G_CALLBACK(on_map), record.get());
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), record.get());
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
    windows_[look.label] = std::move(record);

    webkit_web_view_load_uri(view, page_url(config_.scheme, look.page).c_str());
    if (look.visible) gtk_widget_show(window);
    return std::nullopt;
}

bool GtkShell::window_exists(const std::string& label) {
    return wait_on_main([this, &label] { return find(label) != nullptr; });
}

void GtkShell::eval(const std::string& label, const std::string& script) {
    submit_script(label, script, {});
}

void GtkShell::eval_latest(const std::string& label, const std::string& kind,
                           const std::string& script) {
    submit_script(label, script, kind);
}

void GtkShell::submit_script(const std::string& label, std::string script, std::string kind) {
    post_to_main([this, label, script = std::move(script), kind = std::move(kind)] {
        WindowRecord* record = find(label);
        if (!record) return;
        // The call may wait in the record, and the record goes with its view.
        record->calls.submit(
            [view = record->view, script] {
                webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr,
                                                    nullptr, nullptr, nullptr);
            },
            kind);
    });
}

void GtkShell::call_page_function(const std::string& label, const std::string& function,
                                  std::vector<std::string> texts) {
    // One text in, parsed by the page: the call's arguments take numbers, texts and dictionaries,
    // and no lists.
    std::string list =
        nlohmann::json(texts).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string guarded = function;
    for (std::size_t at = guarded.find('.'); at != std::string::npos;
         at = guarded.find('.', at + 2))
        guarded.replace(at, 1, "?.");
    std::string body =
        "if (typeof window." + guarded + " === 'function') " + function + "(JSON.parse(texts));";
    post_to_main([this, label, body = std::move(body), list = std::move(list)] {
        WindowRecord* record = find(label);
        if (!record) return;
        record->calls.submit([view = record->view, body, list] {
            GVariantDict arguments;
            g_variant_dict_init(&arguments, nullptr);
            g_variant_dict_insert(&arguments, "texts", "s", list.c_str());
            webkit_web_view_call_async_javascript_function(view, body.c_str(), -1,
                                                           g_variant_dict_end(&arguments), nullptr,
                                                           nullptr, nullptr, nullptr, nullptr);
        });
    });
}

void GtkShell::set_init_script(const std::string& label, const std::string& script) {
    run_on_main([this, label, script] {
        WindowRecord* record = find(label);
        if (!record) return;
        WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(record->view);
        webkit_user_content_manager_remove_all_scripts(content);
        add_start_script(content, script);
    });
}

void GtkShell::reload(const std::string& label) {
    run_on_main([this, label] {
        WindowRecord* record = find(label);
        if (!record) return;
        record->calls.loading(); // from now on, calls wait for the page loaded afresh
        webkit_web_view_load_uri(record->view, page_url(config_.scheme, record->page).c_str());
    });
}

void GtkShell::close_window(const std::string& label) {
    wait_on_main([this, &label] {
        if (WindowRecord* record = find(label)) gtk_widget_destroy(GTK_WIDGET(record->window));
    });
}

void GtkShell::set_window_event_handler(const std::string& label, WindowEventHandler handler) {
    with_window(label, [&handler](WindowRecord& record) { record.on_event = std::move(handler); });
}

std::optional<std::string> GtkShell::with_window(const std::string& label,
                                                 std::function<void(WindowRecord&)> act) {
    return wait_on_main([&]() -> std::optional<std::string> {
        WindowRecord* record = find(label);
        if (!record) return "no window labelled " + label;
        act(*record);
        return std::nullopt;
    });
}

std::optional<std::string> GtkShell::show_window(const std::string& label) {
    return with_window(label, [](WindowRecord& r) { gtk_widget_show(GTK_WIDGET(r.window)); });
}

std::optional<std::string> GtkShell::hide_window(const std::string& label) {
    return with_window(label, [](WindowRecord& r) {
        gtk_widget_hide(GTK_WIDGET(r.window));
        r.last_position.reset(); // shown again, it is reported where it shows
        r.last_size.reset();
    });
}

std::optional<std::string> GtkShell::set_outer_position(const std::string& label, Point p) {
    return with_window(label, [p](WindowRecord& r) {
        int scale = window_scale(r.window);
        if (!r.placed) {
            r.placed = true;
            int width = 0, height = 0;
            gtk_window_get_size(r.window, &width, &height);
            size_window(r, width, height);
        }
        int x = p.x / scale, y = p.y / scale;
        if (gtk_widget_get_mapped(GTK_WIDGET(r.window))) {
            gtk_window_move(r.window, x, y);
            return;
        }
        int width = 0, height = 0;
        gtk_window_get_size(r.window, &width, &height);
        place_hidden(r, x, y, width, height);
    });
}

std::optional<Point> GtkShell::outer_position(const std::string& label) {
    return wait_on_main([&]() -> std::optional<Point> {
        WindowRecord* r = find(label);
        if (!r) return std::nullopt;
        int x = 0, y = 0, scale = window_scale(r->window);
        gtk_window_get_position(r->window, &x, &y);
        return Point{x * scale, y * scale};
    });
}

std::optional<Size> GtkShell::outer_size(const std::string& label) {
    return wait_on_main([&]() -> std::optional<Size> {
        WindowRecord* r = find(label);
        if (!r) return std::nullopt;
        int scale = window_scale(r->window);
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(r->window));
        int width = 0, height = 0;
        if (gdk_window && gtk_widget_get_mapped(GTK_WIDGET(r->window))) {
            GdkRectangle frame;
            gdk_window_get_frame_extents(gdk_window, &frame);
            width = frame.width;
            height = frame.height;
        } else {
            gtk_window_get_size(r->window, &width, &height);
        }
        return Size{static_cast<unsigned>(width * scale), static_cast<unsigned>(height * scale)};
    });
}

std::optional<std::string> GtkShell::set_outer_size(const std::string& label, Size s) {
    return with_window(label, [s](WindowRecord& r) {
        int scale = window_scale(r.window);
        int width = static_cast<int>(s.width) / scale, height = static_cast<int>(s.height) / scale;
        size_window(r, width, height);
    });
}

std::optional<std::string> GtkShell::set_outer_bounds(const std::string& label, Point p, Size s) {
    return with_window(label, [p, s](WindowRecord& r) {
        int scale = window_scale(r.window);
        int x = p.x / scale, y = p.y / scale;
        int width = static_cast<int>(s.width) / scale, height = static_cast<int>(s.height) / scale;
        r.placed = true;
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(r.window));
        if (!gdk_window || !gtk_widget_get_mapped(GTK_WIDGET(r.window))) {
            // Unmapped, the window takes both before it maps.
            size_window(r, width, height);
            place_hidden(r, x, y, width, height);
            return;
        }
        // A mapped window would be moved at once and resized later, in two pictures. The size
        // limits go to the window manager first, or it would hold the window to the old size.
        if (!r.resizable) {
            GdkGeometry hints;
            GdkWindowHints mask = fixed_size_hints(r, width, height, hints);
            gdk_window_set_geometry_hints(gdk_window, &hints, mask);
        }
        gdk_window_move_resize(gdk_window, x, y, width, height);
        // The toolkit's own record of the size and hints, so that it asks for the same ones.
        size_window(r, width, height);
    });
}

namespace {
// The window as it draws now, physical pixels, transparent where nothing is drawn; nothing when
// no such drawing can be made.
cairo_surface_t* window_drawing(GtkWindow* gtk_window, GdkWindow* window) {
    int scale = window_scale(gtk_window);
    int width = gdk_window_get_width(window) * scale;
    int height = gdk_window_get_height(window) * scale;
    if (width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* drawing = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(drawing) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(drawing);
        return nullptr;
    }
    cairo_surface_set_device_scale(drawing, scale, scale);
    cairo_t* cr = cairo_create(drawing);
    gtk_widget_draw(GTK_WIDGET(gtk_window), cr);
    cairo_destroy(cr);
    cairo_surface_flush(drawing);
    return drawing;
}

// Raw requests to the display server on the toolkit's own connection go through here: an error
// (a window that went away meanwhile) is dropped, where the toolkit would end the program.
template <class Requests> void without_x_errors(GdkDisplay* display, Requests requests) {
    gdk_x11_display_error_trap_push(display);
    requests(GDK_DISPLAY_XDISPLAY(display));
    gdk_x11_display_error_trap_pop_ignored(display);
}

// Takes the shape away from an X window shaped to nothing, showing `drawing` (the window's
// present one) at once. The display server keeps nothing drawn into a window while it has no
// shape: taken away alone, the shape would show the window's old contents (a picture from before
// the veil, black where it grew) until the toolkit answered the exposure and drew again, which a
// busy machine puts off for a visible moment. The drawing is lent to the server as the window's
// background, which the server paints into the uncovered window within the same request.
void unshape_showing(GdkWindow* window, cairo_surface_t* drawing) {
    // A server without shapes never veiled the window.
    if (!gdk_display_supports_shapes(gdk_window_get_display(window))) return;
    Window xid = GDK_WINDOW_XID(window);
    without_x_errors(gdk_window_get_display(window), [&](Display* display) {
        Pixmap background = 0;
        if (drawing) {
            // In pixels: the drawing is copied pixel for pixel, whatever the display's scale.
            int width = cairo_image_surface_get_width(drawing);
            int height = cairo_image_surface_get_height(drawing);
            GdkVisual* visual = gdk_window_get_visual(window);
            background = XCreatePixmap(display, xid, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height),
                                       static_cast<unsigned>(gdk_visual_get_depth(visual)));
            cairo_surface_t* surface = cairo_xlib_surface_create(
                display, background, GDK_VISUAL_XVISUAL(visual), width, height);
            copy_pixels(surface, drawing);
            cairo_surface_finish(surface);
            cairo_surface_destroy(surface);
            XSetWindowBackgroundPixmap(display, xid, background);
        }
        XShapeCombineMask(display, xid, ShapeBounding, 0, 0, None, ShapeSet);
        if (!background) return;
        // The toolkit's windows have no background: it draws every exposure itself.
        XSetWindowBackgroundPixmap(display, xid, None);
        XFreePixmap(display, background);
    });
}

// Lifts the veil of a window: at once, showing whatever the window shows then, or, at a paint
// (the toolkit has laid the window out), only when its drawing reaches across it. True when
// lifted.
bool lift_veil(WindowRecord& r, bool only_drawn_across) {
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(r.window));
    if (!window || !GDK_IS_X11_WINDOW(window)) {
        gtk_widget_shape_combine_region(GTK_WIDGET(r.window), nullptr);
        return true;
    }
    if (!only_drawn_across) {
        // Asked between a size change and its layout: the toolkit cannot draw the window here.
        unshape_showing(window, nullptr);
        return true;
    }
    cairo_surface_t* drawing = window_drawing(r.window, window);
    bool across = drawing && drawn_across(drawing);
    if (across) unshape_showing(window, drawing);
    if (drawing) cairo_surface_destroy(drawing);
    return across;
}

// A wait on a window's paints: the window that waits, found again at each paint (it may be gone
// by then, or its label given to a new window).
struct PaintWait {
    GtkShell* shell;
    std::string label;
    GtkWindow* window;
    WindowRecord* record() const {
        WindowRecord* found = shell->find(label);
        return found && found->window == window ? found : nullptr;
    }
};

// Calls `on_painted` with `wait` after each paint of the window from now on, until the returned
// handler is stopped (stop_paint_wait), which deletes `wait`; 0, with `wait` deleted, when the
// window has no frame clock (it is not realized).
template <typename Wait>
gulong wait_on_paints(WindowRecord& r, void (*on_painted)(GdkFrameClock*, gpointer), Wait* wait) {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(r.window));
    if (!clock) {
        delete wait;
        return 0;
    }
    gulong handler = g_signal_connect_data(
        clock, "after-paint", G_CALLBACK(on_painted), wait,
        [](gpointer data, GClosure*) { delete static_cast<Wait*>(data); }, GConnectFlags(0));
    gtk_widget_queue_draw(GTK_WIDGET(r.window));
    return handler;
}

void stop_paint_wait(WindowRecord& r, gulong& handler) {
    if (!handler) return;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(r.window));
    if (clock) g_signal_handler_disconnect(clock, handler);
    handler = 0;
}

void on_painted_while_veiled(GdkFrameClock*, gpointer data) {
    WindowRecord* record = static_cast<PaintWait*>(data)->record();
    if (!record || !lift_veil(*record, true)) return;
    record->veiled = false;
    stop_paint_wait(*record, record->unveil_wait); // frees `data`
}
} // namespace

std::optional<std::string> GtkShell::set_veiled(const std::string& label, bool veiled) {
    // An empty shape: the display server shows nothing of the window, whatever the compositor,
    // while the window stays mapped and its page goes on drawing (an unmapped one would not).
    // The toolkit would apply a shape only at the window's next paint, after a move or resize
    // asked for meanwhile had shown the window, unveiled, at a size its page has not drawn: the
    // shape goes to the display server at once, ahead of whatever is asked next.
    return with_window(label, [veiled](WindowRecord& r) {
        stop_paint_wait(r, r.unveil_wait);
        if (!veiled) {
            if (r.veiled) lift_veil(r, false);
            r.veiled = false;
            return;
        }
        r.veiled = true;
        gtk_widget_realize(GTK_WIDGET(r.window));
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(r.window));
        if (!GDK_IS_X11_WINDOW(window)) {
            cairo_region_t* nowhere = cairo_region_create();
            gtk_widget_shape_combine_region(GTK_WIDGET(r.window), nowhere);
            cairo_region_destroy(nowhere);
            return;
        }
        // Without shapes on the server, nothing can hide the window: it shows as it is.
        if (!gdk_display_supports_shapes(gdk_window_get_display(window))) return;
        without_x_errors(gdk_window_get_display(window), [window](Display* display) {
            XShapeCombineRectangles(display, GDK_WINDOW_XID(window), ShapeBounding, 0, 0, nullptr,
                                    0, ShapeSet, YXBanded);
        });
    });
}

std::optional<std::string> GtkShell::unveil_once_drawn(const std::string& label) {
    return with_window(label, [this](WindowRecord& r) {
        if (!r.veiled || r.unveil_wait) return;
        // Checked at the window's paints, where the toolkit has laid it out and can draw it; an
        // unmapped window stays veiled until told otherwise.
        r.unveil_wait =
            wait_on_paints(r, on_painted_while_veiled, new PaintWait{this, r.label, r.window});
    });
}

namespace {
// Where the wait looks, and whom to tell.
struct DrawnWait : PaintWait {
    std::vector<Rect> area;
    std::function<void()> drawn;
};

void on_painted_until_drawn(GdkFrameClock*, gpointer data) {
    auto* wait = static_cast<DrawnWait*>(data);
    WindowRecord* record = wait->record();
    if (!record) return;
    GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(record->window));
    cairo_surface_t* drawing = window ? window_drawing(record->window, window) : nullptr;
    bool drawn = drawing && shows_something(drawing, wait->area);
    if (drawing) cairo_surface_destroy(drawing);
    if (!drawn) return;
    // Told outside the frame clock's signal, which stopping the wait leaves: `wait` goes with it.
    post_to_main(std::move(wait->drawn));
    stop_paint_wait(*record, record->drawn_wait);
}
} // namespace

std::optional<std::string> GtkShell::notify_when_drawn(const std::string& label,
                                                       std::vector<Rect> area,
                                                       std::function<void()> drawn) {
    return with_window(label, [this, &area, &drawn](WindowRecord& r) {
        stop_paint_wait(r, r.drawn_wait);
        gtk_widget_realize(GTK_WIDGET(r.window));
        r.drawn_wait = wait_on_paints(
            r, on_painted_until_drawn,
            new DrawnWait{{this, r.label, r.window}, std::move(area), std::move(drawn)});
    });
}

std::optional<double> GtkShell::scale_factor(const std::string& label) {
    return wait_on_main([&]() -> std::optional<double> {
        WindowRecord* r = find(label);
        if (!r) return std::nullopt;
        return static_cast<double>(window_scale(r->window));
    });
}

MonitorAnswer GtkShell::current_monitor(const std::string& label) {
    return wait_on_main([&]() -> MonitorAnswer {
        WindowRecord* r = find(label);
        if (!r) return std::nullopt;
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(r->window));
        GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(r->window));
        GdkMonitor* monitor = nullptr;
        if (gdk_window) {
            monitor = gdk_display_get_monitor_at_window(display, gdk_window);
        } else {
            int x = 0, y = 0;
            gtk_window_get_position(r->window, &x, &y);
            monitor = gdk_display_get_monitor_at_point(display, x, y);
        }
        if (!monitor) return std::optional<Monitor>();
        return std::optional<Monitor>(describe_monitor(monitor));
    });
}

MonitorAnswer GtkShell::primary_monitor() {
    return wait_on_main([]() -> MonitorAnswer {
        GdkDisplay* display = gdk_display_get_default();
        if (!display) return std::nullopt;
        GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
        // X servers without a designated primary output: the first monitor stands for it.
        if (!monitor && gdk_display_get_n_monitors(display) > 0)
            monitor = gdk_display_get_monitor(display, 0);
        if (!monitor) return std::optional<Monitor>();
        return std::optional<Monitor>(describe_monitor(monitor));
    });
}

MonitorAnswer GtkShell::monitor_at(Point physical) {
    return wait_on_main([physical]() -> MonitorAnswer {
        GdkDisplay* display = gdk_display_get_default();
        if (!display) return std::nullopt;
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            Monitor m = describe_monitor(gdk_display_get_monitor(display, i));
            if (physical.x >= m.position.x && physical.y >= m.position.y &&
                physical.x < m.position.x + static_cast<long>(m.size.width) &&
                physical.y < m.position.y + static_cast<long>(m.size.height))
                return std::optional<Monitor>(m);
        }
        return std::optional<Monitor>();
    });
}

MonitorAnswer GtkShell::monitor_nearest(Point physical) {
    return wait_on_main([physical]() -> MonitorAnswer {
        GdkDisplay* display = gdk_display_get_default();
        if (!display) return std::nullopt;
        int best = -1;
        double best_distance = 0;
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            Monitor m = describe_monitor(gdk_display_get_monitor(display, i));
            double right = m.position.x + double(m.size.width);
            double bottom = m.position.y + double(m.size.height);
            double dx = std::max({double(m.position.x) - physical.x, 0.0, physical.x - right + 1});
            double dy = std::max({double(m.position.y) - physical.y, 0.0, physical.y - bottom + 1});
            double distance = dx * dx + dy * dy;
            if (best < 0 || distance < best_distance) {
                best = i;
                best_distance = distance;
            }
        }
        if (best < 0) return std::optional<Monitor>();
        return std::optional<Monitor>(describe_monitor(gdk_display_get_monitor(display, best)));
    });
}

namespace {
void on_display_changed(gpointer data) {
    static_cast<GtkShell*>(data)->monitors_changed();
}
} // namespace

void GtkShell::monitors_changed() {
    if (monitors_idle_) return;
    // A screen that changes size reports its size, its monitors and their work areas one by
    // one: the handler runs once all of them are in.
    monitors_idle_ = g_timeout_add(
        100,
        [](gpointer data) -> gboolean {
            auto* shell = static_cast<GtkShell*>(data);
            shell->monitors_idle_ = 0;
            if (shell->on_monitors_) shell->on_monitors_();
            return G_SOURCE_REMOVE;
        },
        this);
}

void GtkShell::set_monitors_handler(std::function<void()> changed) {
    wait_on_main([this, &changed] {
        on_monitors_ = std::move(changed);
        if (watching_monitors_) return;
        GdkDisplay* display = gdk_display_get_default();
        if (!display) return;
        watching_monitors_ = true;
        GdkScreen* screen = gdk_display_get_default_screen(display);
        g_signal_connect_swapped(screen, "monitors-changed", G_CALLBACK(on_display_changed), this);
        g_signal_connect_swapped(screen, "size-changed", G_CALLBACK(on_display_changed), this);
        g_signal_connect_swapped(display, "monitor-added", G_CALLBACK(on_display_changed), this);
        g_signal_connect_swapped(display, "monitor-removed", G_CALLBACK(on_display_changed), this);
    });
}

std::optional<std::string> GtkShell::focus_window(const std::string& label) {
    return with_window(label, [](WindowRecord& r) { gtk_window_present(r.window); });
}

bool GtkShell::has_focus(const std::string& label) {
    return wait_on_main([this, &label] {
        WindowRecord* r = find(label);
        return r && gtk_window_is_active(r->window);
    });
}

namespace {
// Whether `window` lists `type` among its types (_NET_WM_WINDOW_TYPE_...).
bool has_window_type(GdkDisplay* gdk_display, Display* display, Window window, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(
            display, window,
            gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_WM_WINDOW_TYPE"), 0, 32, False,
            XA_ATOM, &actual, &format, &count, &after, &data) != Success)
        return false;
    bool found = false;
    if (actual == XA_ATOM && format == 32 && data)
        for (unsigned long i = 0; i < count && !found; ++i)
            found = reinterpret_cast<const unsigned long*>(data)[i] == type;
    if (data) XFree(data);
    return found;
}

// The topmost shown window of another program in the window manager's stacking list (bottom to
// top), leaving out the desktop and its panels, which take no typing; None when there is none, or
// no such list. Windows in the list may be gone already: call with errors trapped.
Window topmost_other_window(GdkDisplay* gdk_display, Display* display) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(
            display, DefaultRootWindow(display),
            gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_CLIENT_LIST_STACKING"), 0,
            65536, False, XA_WINDOW, &actual, &format, &count, &after, &data) != Success)
        return None;
    Window found = None;
    if (actual == XA_WINDOW && format == 32 && data) {
        const auto* windows = reinterpret_cast<const unsigned long*>(data); // Xlib's 32-bit items
        const Atom dock =
            gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_WM_WINDOW_TYPE_DOCK");
        const Atom desktop =
            gdk_x11_get_xatom_by_name_for_display(gdk_display, "_NET_WM_WINDOW_TYPE_DESKTOP");
        for (unsigned long i = count; i-- > 0 && found == None;) {
            Window window = windows[i];
            if (gdk_x11_window_lookup_for_display(gdk_display, window)) continue; // ours
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, window, &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            if (has_window_type(gdk_display, display, window, dock) ||
                has_window_type(gdk_display, display, window, desktop))
                continue;
            found = window;
        }
    }
    if (data) XFree(data);
    return found;
}
} // namespace

std::optional<std::string> GtkShell::release_focus(const std::string& label) {
    return with_window(label, [](WindowRecord& r) {
        GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(r.window));
        if (!gtk_window_is_active(r.window) || !GDK_IS_X11_WINDOW(window)) return;
        GdkDisplay* gdk_display = gdk_window_get_display(window);
        Window next = None;
        without_x_errors(gdk_display, [&](Display* display) {
            next = topmost_other_window(gdk_display, display);
        });
        // Given to that window, or to none: never to the pointer's window (PointerRoot), which may
        // be the cat's, where a Space would start the timer.
        bool given = false;
        if (next != None) {
            gdk_x11_display_error_trap_push(gdk_display);
            XSetInputFocus(GDK_DISPLAY_XDISPLAY(gdk_display), next, RevertToParent, CurrentTime);
            given = gdk_x11_display_error_trap_pop(gdk_display) == 0; // not gone meanwhile
        }
        if (!given)
            without_x_errors(gdk_display, [](Display* display) {
                XSetInputFocus(display, None, RevertToNone, CurrentTime);
            });
    });
}

std::optional<std::string> GtkShell::set_visible_area(const std::string& label,
                                                      const std::vector<Rect>& area) {
    return with_window(label, [this, &area](WindowRecord& r) {
        const int scale = window_scale(r.window);
        std::vector<cairo_rectangle_int_t> parts;
        for (const Rect& part : area) {
            // Logical pixels, rounded outward so nothing drawn inside `area` is cut.
            int left = part.x / scale, top = part.y / scale;
            int right = (part.x + part.width + scale - 1) / scale;
            int bottom = (part.y + part.height + scale - 1) / scale;
            parts.push_back({left, top, right - left, bottom - top});
        }
        r.visible_area = std::move(parts);
        apply_visible_area(r);
    });
}

void GtkShell::apply_visible_area(WindowRecord& r) {
    if (!r.visible_area) return;
    cairo_region_t* region = cairo_region_create();
    for (const cairo_rectangle_int_t& part : *r.visible_area)
        cairo_region_union_rectangle(region, &part);
    // A window the window manager does not stack (the reach overlay) stays above every managed
    // one, the message boxes included: it leaves out the places of the boxes, which then show
    // over it. Its own place is the one asked for until it is on screen.
    int x = 0, y = 0;
    gtk_window_get_position(r.window, &x, &y);
    for (GtkWindow* box : boxes_) {
        GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(box));
        if (!shown || !gtk_widget_get_mapped(GTK_WIDGET(box))) continue;
        GdkRectangle frame;
        gdk_window_get_frame_extents(shown, &frame);
        cairo_rectangle_int_t hole{frame.x - x, frame.y - y, frame.width, frame.height};
        cairo_region_subtract_rectangle(region, &hole);
    }
    // A pixel at two opposite corners, transparent wherever the page draws nothing: the
    // toolkit's GL painting of a web view clips each paint to its area's bounding box turned
    // upside down within the window, so a band that ends above the window's bottom lost its
    // top (the paw on a tab high on the screen, with the cat well above the screen's bottom).
    // A box as large as the window is the same either way up.
    int width = 0, height = 0;
    gtk_window_get_size(r.window, &width, &height);
    for (cairo_rectangle_int_t corner :
         {cairo_rectangle_int_t{0, 0, 1, 1}, cairo_rectangle_int_t{width - 1, height - 1, 1, 1}})
        if (width > 0 && height > 0) cairo_region_union_rectangle(region, &corner);
    // The window's shape: the display server neither shows nor composes it elsewhere, and the
    // toolkit repaints only what lies inside it.
    gtk_widget_shape_combine_region(GTK_WIDGET(r.window), region);
    cairo_region_destroy(region);
}

std::optional<std::string> GtkShell::set_backdrop(const std::string& label, bool on) {
    return with_window(label, [on](WindowRecord& r) {
        GdkRGBA colour = backdrop_colour(on, r.transparent);
        webkit_web_view_set_background_color(r.view, &colour);
    });
}

std::optional<std::string> GtkShell::start_dragging(const std::string& label) {
    return with_window(label, [](WindowRecord& r) {
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(r.window));
        GdkSeat* seat = gdk_display_get_default_seat(display);
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) return;
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        gtk_window_begin_move_drag(r.window, 1, x, y, gtk_get_current_event_time());
        watch_drag_end(r);
    });
}

void GtkShell::exit(int code) {
    post_to_main([code] {
        // Worker threads may still be running: end without static destructors.
        fflush(nullptr);
        _exit(code);
    });
}

} // namespace shell::gtk
