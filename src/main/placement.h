// Where the cat window stands: its saved place or the corner, every move remembered, and the
// takeover of its monitor while the break overlay shows.
#pragma once

#include "core/app.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The window's top-left corner in the bottom-right corner of the monitor's work area, 260 x 246
// logical pixels in from its right and bottom edges.
shell::Point corner_position(const shell::Monitor& monitor);

// Physical pixels from a scaled length: towards zero, saturated to 32 bits, NaN as 0.
int32_t truncate_to_pixels(double value);

// Where a cat window saved at `saved` on a monitor of scale `saved_scale` stands on `monitor`,
// whose scale differs, on each axis: near an edge of the work area, the same distance to it in
// logical pixels (a cat in a corner stays in that corner); further in, the same share of the room
// beside the window; always wholly inside the work area.
shell::Point rescaled_position(shell::Point saved, double saved_scale,
                               const shell::Monitor& monitor);

// Start-up placement of the hidden cat window: the saved place when its test point lies on a
// monitor (found again by rescaled_position when it was saved at another scale), else the corner.
// From then on a change of monitors keeps the window on one (on_monitors_changed).
// Returns the error text of a failed move to the saved place.
std::optional<std::string> place_cat_window(App& app,
                                            const std::optional<std::array<int32_t, 2>>& cat_pos,
                                            std::optional<double> cat_scale = std::nullopt);

void snap_cat_to_corner(App& app, const std::string& label);
// From now on a change of monitors runs on_monitors_changed.
void watch_monitors(App& app);
// The monitors changed: a cat whose test point lies on none of them goes to the corner of the
// nearest one, as at start; a window across the screen covers its monitor as it now is, and its
// place to return to is kept on a monitor the same way.
void on_monitors_changed(App& app);
// The cat window's events: a move is saved, a close request hides the cat, a page whose process
// ended is brought back, and a window that went away leaves no takeover or timer state behind.
void on_cat_window_event(App& app, const shell::WindowEvent& event);
// A move of the cat window (to `position`, at `size` where known): the user's, saved as its place
// at its desk, unless it lies across the screen, is hidden, is not at the desk size, or is still
// on its way to where the program sent it. Shown again after a hide or a break, a window that
// stands elsewhere when that way's time is over was moved meanwhile, and is saved then.
void save_cat_position(App& app, shell::Point position,
                       std::optional<shell::Size> size = std::nullopt);
// The user lifts the cat to carry it: false while it lies across the screen, where it stays.
bool begin_cat_drag(App& app);
// The cat window is gone: nothing lies across the screen and the tray forgets the timer, so the
// input relay, the pointer watch and the tray do not wait for a page that will never report.
void forget_cat_window(App& app);
// Stretches the cat window over its monitor in one step, veiled until the page has drawn its
// overlay there (on_overlay_painted) or, at the latest, for a moment, and gives it the keyboard.
// The place to return to is the cat's desk place as the program knows it.
void enter_takeover(App& app);
// The page drew its overlay in a viewport of `width` x `height` CSS pixels: at the stretched size,
// the window shows.
void on_overlay_painted(App& app, double width, double height);
// Puts the stretched window back at the cat's desk place and size, and hands the keyboard back to
// the window that had it before (or, where that is gone, to the topmost other program's).
void exit_takeover(App& app);

// Shows the cat when `show` is true, else hides it (a window in takeover stays up until the break
// ends); saves `cat_hidden` and refreshes the tray. Call with no lock held.
void set_cat_visible(App& app, bool show);

// Shows a hidden cat and hides a shown one, as the saved `cat_hidden` says. Call with no lock held.
void toggle_cat_visible(App& app);
