// How WebKit paints the pages' tiles, decided once before the web context exists, because its
// web processes read the choice from the environment they inherit.
#pragma once

#include <gdk/gdk.h>

namespace shell::gtk {

// Where the display's GL is a software rasteriser, asks WebKit to paint tiles on the CPU with the
// C library's allocator and the rasteriser to compose the web processes' frames without a thread
// pool (unless the user set these); with a graphics card WebKit keeps its own choice, and so does a
// user who made one. The EGL display set up to ask is left initialised: it is the one WebKit then
// uses for the same X display, so its driver is loaded once.
void choose_tile_painting(GdkDisplay* display);

} // namespace shell::gtk
