// Where the cat's arm goes: the spot to tap on the distracting window, where the arm starts, and
// points as the overlay page takes them.
#pragma once

#include "shell/desktop.h"
#include "shell/shell.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

inline constexpr int window_top_offset = 22; // below the window's top edge
inline constexpr int min_tab_width = 20;     // narrower selected tabs are ignored
inline constexpr int close_box_offset = 18;  // from the tab's right edge
inline constexpr int fallback_height = 300;  // above the cat when nothing else is known

// The middle of the window's top edge, just below it.
shell::Point window_target(const shell::Rect& window);

// The selected tab's close box; nothing for a tab narrower than min_tab_width.
std::optional<shell::Point> tab_target(const shell::Rect& tab);

// The tab's close box, else the window's top, else high above the cat.
shell::Point choose_target(const std::optional<shell::Rect>& tab,
                           const std::optional<shell::Rect>& window, shell::Point cat,
                           shell::Size cat_size);

// k × scale, truncated toward zero and held within 32 bits; a non-number counts as 0.
int scaled(double k, double scale);

// Where the arm starts: a little above the cat's bottom, held inside the monitor's margins.
// Nothing when the monitor is too small for the margins to leave any room.
std::optional<shell::Point> start_point(shell::Point cat, shell::Size cat_size,
                                        const shell::Monitor& monitor);

// Where the arm can be during a reach, in physical pixels: the convex hull of the cat window, the
// arm's start and the target, widened by `margin` on every side (the arm bows, rises and its paw
// grows on the way), as horizontal strips `strip` pixels high, clipped to `bounds` and relative
// to its top-left corner. The overlay shows this much of itself and no more, so the desktop
// draws a band across the monitor at every frame instead of all of it.
std::vector<shell::Rect> reach_area(const shell::Rect& cat, shell::Point from, shell::Point target,
                                    int margin, const shell::Rect& bounds, int strip);

// A physical point as the overlay takes it: logical pixels from the monitor's top-left corner.
nlohmann::json to_logical_json(double x, double y, shell::Point origin, double scale);
