#include "shell/gtk/tile_painting.h"

#include "shell/gl_renderer.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <gdk/gdkx.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace shell::gtk {

namespace {

constexpr const char* cpu_painting = cpu_painting_variable;
// Mesa's software rasteriser draws with a pool of threads, by default one per core, and wakes
// them all for every frame it composes. Our windows are small or change once a second, so the
// pool only adds wake-ups; 0 draws on the thread that asks.
constexpr const char* rasteriser_threads = "LP_NUM_THREADS";
// Painting on the CPU, a web process allocates and frees its tiles' pixel buffers at every frame.
// WebKit's own allocator hands the freed pages back to the system a moment later (a thread of its
// own wakes ten times a second to do it), so the next frame faults them in and zeroes them again:
// for a page that changes once or twice a second that churn costs more than the painting. The C
// library's allocator keeps them. This also gives up WebKit's caging of its heaps, which guards
// against pages that attack the engine; our web views load only the program's own pages.
constexpr const char* system_allocator = "Malloc";

bool has_extension(EGLDisplay display, const char* name) {
    const char* list = eglQueryString(display, EGL_EXTENSIONS);
    if (!list) return false;
    std::string padded = " " + std::string(list) + " ";
    return padded.find(" " + std::string(name) + " ") != std::string::npos;
}

// Mesa names its driver without a context, which would start the rasteriser's threads.
std::string driver_name(EGLDisplay display) {
    if (!has_extension(display, "EGL_MESA_query_driver")) return {};
    using DriverName = const char* (*)(EGLDisplay);
    auto query = reinterpret_cast<DriverName>(eglGetProcAddress("eglGetDisplayDriverName"));
    const char* name = query ? query(display) : nullptr;
    return name ? name : "";
}

// Other EGLs only through a throwaway context without a surface.
std::string renderer_name(EGLDisplay display) {
    if (!has_extension(display, "EGL_KHR_surfaceless_context") ||
        !has_extension(display, "EGL_KHR_no_config_context") || !eglBindAPI(EGL_OPENGL_ES_API))
        return {};
    const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) return {};
    std::string name;
    if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        using GetString = const GLubyte* (*)(GLenum);
        auto get = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
        const GLubyte* text = get ? get(GL_RENDERER) : nullptr;
        if (text) name = reinterpret_cast<const char*>(text);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    eglDestroyContext(display, context);
    return name;
}

} // namespace

void choose_tile_painting(GdkDisplay* display) {
    if (std::getenv(cpu_painting) || !GDK_IS_X11_DISPLAY(display)) return;
    EGLDisplay egl =
        eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, gdk_x11_display_get_xdisplay(display), nullptr);
    EGLint major = 0, minor = 0;
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, &major, &minor)) return;
    std::string driver = driver_name(egl);
    std::string renderer = driver.empty() ? renderer_name(egl) : std::string();
    // Before the first web process starts, on the main thread, before any worker of ours.
    if (!software_gl(driver, renderer)) return;
    g_setenv(cpu_painting, "1", TRUE);
    g_setenv(rasteriser_threads, "0", FALSE);
    g_setenv(system_allocator, "1", FALSE);
}

} // namespace shell::gtk
