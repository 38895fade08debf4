// The smallest WebKitGTK program: one window with one web view. With no arguments it shows a
// blank page in a solid colour, the baseline that Quillory's start-up and memory are held against.
//
// With --ticking it is the reference for idle CPU: a transparent, undecorated window whose page
// changes a five-character text once a second, as a running clock must at the least. With
// --ticking --screen the window covers the whole screen and the text is 150 px high, the
// reference for a running break. With --ticking --panel it is an ordinary framed window of the
// settings panel's size on a plain light page with a 42 px text, the reference for the open panel.
// With --paws the same transparent window moves two paw-sized shapes every 33 ms, the
// reference for the cost of each frame of a typing cat.
//
// With --figure DIR it loads DIR/index.html (the cat page) from a scheme of its own, with a
// stand-in for the host's bridge injected first, and prints one line of page timings per load:
//   minimal_webview --figure web [--loads N]
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int window_width = 240;
constexpr int window_height = 236;
constexpr int panel_width = 780;
constexpr int panel_height = 540;
constexpr const char* bench_scheme = "quillory-bench";

// A colour no desktop shows by itself, so a watcher can tell the page's paint apart.
constexpr const char* blank_page =
    "<!doctype html><html><head><style>html,body{margin:0;height:100%;background:#2e8b57}"
    "</style></head><body></body></html>";

// Transparent but for a short text that counts down once a second.
constexpr const char* ticking_page =
    "<!doctype html><html><head><style>html,body{margin:0;height:100%;background:transparent}"
    "#t{position:absolute;right:12px;bottom:20px;font:700 14px sans-serif;color:#2e8b57}"
    "</style></head><body><div id=t>25:00</div><script>"
    "let left=1500;setInterval(()=>{left--;document.getElementById('t').textContent="
    "Math.floor(left/60)+':'+String(left%60).padStart(2,'0')},1000)"
    "</script></body></html>";

// The same over the whole screen, with the text as large as a break's countdown.
constexpr const char* ticking_screen_page =
    "<!doctype html><html><head><style>html,body{margin:0;height:100%;background:transparent}"
    "#t{position:absolute;left:50%;top:30%;transform:translateX(-50%);"
    "font:700 150px sans-serif;color:#2e8b57}"
    "</style></head><body><div id=t>15:00</div><script>"
    "let left=900;setInterval(()=>{left--;document.getElementById('t').textContent="
    "Math.floor(left/60)+':'+String(left%60).padStart(2,'0')},1000)"
    "</script></body></html>";

// A framed window's page of the panel's size, with a text as large as the panel's clock.
constexpr const char* ticking_panel_page =
    "<!doctype html><html><head><style>html,body{margin:0;height:100%;background:#fffaf6}"
    "#t{position:absolute;left:300px;top:140px;font:800 42px sans-serif;color:#2b2320}"
    "</style></head><body><div id=t>25:00</div><script>"
    "let left=1500;setInterval(()=>{left--;document.getElementById('t').textContent="
    "Math.floor(left/60)+':'+String(left%60).padStart(2,'0')},1000)"
    "</script></body></html>";

// Transparent but for two paws of the cat's size that move by transforms every 33 ms, each to
// another place, as a typing cat's paws do.
constexpr const char* paws_page =
    "<!doctype html><html><head><style>html,body{margin:0;height:100%;background:transparent}"
    ".paw{position:absolute;top:0;left:0;width:18px;height:14px;border-radius:50%;"
    "background:#141318}"
    "</style></head><body><div class=paw id=l></div><div class=paw id=r></div><script>"
    "const l=document.getElementById('l'),r=document.getElementById('r');let n=0;"
    "setInterval(()=>{n++;const a=n*0.7;"
    "l.style.transform=`translate(${(90+14*Math.sin(a)).toFixed(1)}px,"
    "${(196+5*Math.cos(a)).toFixed(1)}px)`;"
    "r.style.transform=`translate(${(132+14*Math.cos(a*1.3)).toFixed(1)}px,"
    "${(196+5*Math.sin(a*1.3)).toFixed(1)}px)`},33)"
    "</script></body></html>";

// Runs before the page's own scripts. It stands in for the host: the page finds the handlers and
// the empty store the host would give it, and every message to the host is dropped. It reports
// the page's timings through the `bench` handler, captured before `window.webkit` is replaced.
// The start sequence's beginning is the page script's first read of `__WT_DESKTOP`; its end is
// the first microtask after `WT` is assigned, which runs as soon as the start function returns.
constexpr const char* figure_probe = R"JS(
(() => {
  const report = window.webkit.messageHandlers.bench;
  const times = {};
  const now = () => performance.now();
  let desktop_read = false;
  Object.defineProperty(window, '__WT_DESKTOP', {
    configurable: true,
    get() {
      if (!desktop_read) { desktop_read = true; times.start_begin = now(); }
      return true;
    },
  });
  window.__WT_STORE = {};
  let wt;
  Object.defineProperty(window, 'WT', {
    configurable: true,
    get() { return wt; },
    set(value) { wt = value; queueMicrotask(() => { times.start_end = now(); }); },
  });
  const drop = { postMessage() {} };
  window.webkit = {
    messageHandlers: {
      wt: drop, panel: drop, walk: drop,
      native: { postMessage: () => Promise.resolve('') },
    },
  };
  const send = () => report.postMessage(JSON.stringify(times));
  // The start leaves live copies of the cat's textured shapes; each fur picture takes its copies'
  // place once drawn, so the fur is painted when no copy is left in the desk cat.
  const furPainted = () => !document.querySelector('#cat .furClone');
  document.addEventListener('DOMContentLoaded', () => {
    times.dom_content_loaded = now();
    const cat = document.getElementById('cat');
    if (!cat) { times.fur_ready = null; return; }
    const ready = () => { times.fur_ready = now(); if (times.load !== undefined) send(); };
    if (furPainted()) return ready();
    const watch = new MutationObserver(() => {
      if (!furPainted()) return;
      watch.disconnect();
      ready();
    });
    watch.observe(cat, { childList: true, subtree: true });
  });
  addEventListener('load', () => {
    times.load = now();
    if (times.fur_ready !== undefined) send();
  });
})();
)JS";

struct FigureRun {
    std::string web;
    int loads = 1;
    int done = 0;
    WebKitWebView* view = nullptr;
};

std::string mime_type_of(const std::string& path) {
    static const std::pair<const char*, const char*> table[] = {
        {".html", "text/html"},    {".js", "text/javascript"}, {".css", "text/css"},
        {".svg", "image/svg+xml"}, {".png", "image/png"},      {".woff2", "font/woff2"},
        {".woff", "font/woff"},    {".ttf", "font/ttf"},       {".json", "application/json"},
        {".mp3", "audio/mpeg"},    {".wav", "audio/wav"},      {".ogg", "audio/ogg"},
    };
    for (const auto& [suffix, type] : table)
        if (g_str_has_suffix(path.c_str(), suffix)) return type;
    return "application/octet-stream";
}

// Serves files under the web folder; anything that leaves it is refused.
void serve_file(WebKitURISchemeRequest* request, gpointer data) {
    const auto* run = static_cast<const FigureRun*>(data);
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") path = "/index.html";
    GError* error = nullptr;
    if (path.find("..") != std::string::npos) {
        error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "outside web");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents((run->web + path).c_str(), &contents, &length, &error)) {
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_data(contents, length, g_free);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length),
                                     mime_type_of(path).c_str());
    g_object_unref(stream);
}

void load_figure(FigureRun& run) {
    webkit_web_view_load_uri(run.view, (std::string(bench_scheme) + "://app/index.html").c_str());
}

void on_report(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* run = static_cast<FigureRun*>(data);
    char* text = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    std::printf("%s\n", text);
    std::fflush(stdout);
    g_free(text);
    if (++run->done < run->loads)
        load_figure(*run);
    else
        gtk_main_quit();
}

WebKitWebView* figure_view(FigureRun& run) {
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, bench_scheme, serve_file, &run, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, bench_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, bench_scheme);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new(figure_probe, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(content, "bench");
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_report), &run);
    auto* view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
    g_object_unref(content);
    return view;
}

// The cat window's look: no frame, above other windows, and see-through where nothing is drawn.
void make_transparent(GtkWidget* window, WebKitWebView* view) {
    GdkScreen* screen = gtk_widget_get_screen(window);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen))
        gtk_widget_set_visual(window, visual);
    gtk_widget_set_app_paintable(window, TRUE);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    GdkRGBA clear = {0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
}

int usage() {
    std::fprintf(stderr, "usage: minimal_webview [--ticking [--screen | --panel] | --paws | "
                         "--figure DIST_DIR [--loads N]]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    FigureRun run;
    bool ticking = false;
    bool screen = false;
    bool panel = false;
    bool paws = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ticking") == 0)
            ticking = true;
        else if (std::strcmp(argv[i], "--screen") == 0)
            screen = true;
        else if (std::strcmp(argv[i], "--panel") == 0)
            panel = true;
        else if (std::strcmp(argv[i], "--paws") == 0)
            paws = true;
        else if (std::strcmp(argv[i], "--figure") == 0 && i + 1 < argc)
            run.web = argv[++i];
        else if (std::strcmp(argv[i], "--loads") == 0 && i + 1 < argc)
            run.loads = std::max(1, std::atoi(argv[++i]));
        else
            return usage();
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Minimal web view");
    gtk_window_set_default_size(GTK_WINDOW(window), window_width, window_height);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    WebKitWebView* view = nullptr;
    if (ticking && panel) {
        view = WEBKIT_WEB_VIEW(webkit_web_view_new());
        gtk_widget_set_size_request(GTK_WIDGET(view), panel_width, panel_height);
        gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
        gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
        webkit_web_view_load_html(view, ticking_panel_page, nullptr);
    } else if (paws) {
        view = WEBKIT_WEB_VIEW(webkit_web_view_new());
        make_transparent(window, view);
        webkit_web_view_load_html(view, paws_page, nullptr);
    } else if (ticking) {
        view = WEBKIT_WEB_VIEW(webkit_web_view_new());
        make_transparent(window, view);
        if (screen) {
            GdkRectangle area = {0, 0, window_width, window_height};
            GdkDisplay* display = gtk_widget_get_display(window);
            if (GdkMonitor* monitor = gdk_display_get_primary_monitor(display))
                gdk_monitor_get_geometry(monitor, &area);
            else if (gdk_display_get_n_monitors(display) > 0)
                gdk_monitor_get_geometry(gdk_display_get_monitor(display, 0), &area);
            gtk_window_move(GTK_WINDOW(window), area.x, area.y);
            gtk_window_set_default_size(GTK_WINDOW(window), area.width, area.height);
        }
        webkit_web_view_load_html(view, screen ? ticking_screen_page : ticking_page, nullptr);
    } else if (run.web.empty()) {
        view = WEBKIT_WEB_VIEW(webkit_web_view_new());
        webkit_web_view_load_html(view, blank_page, nullptr);
    } else {
        view = run.view = figure_view(run);
        load_figure(run);
    }
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
