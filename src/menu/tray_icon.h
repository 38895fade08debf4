// The tray's picture: the program's icon brought to the size the tray asks for.
#pragma once

#include "shell/runner.h"

// The tray's picture is this many pixels wide and high.
inline constexpr int tray_icon_size = 64;

// `icon` at `width` x `height`: each new pixel is the average of the area of the old picture it
// covers, weighted by opacity so that transparent pixels do not darken the edges.
shell::Icon scale_icon(const shell::Icon& icon, int width, int height);
