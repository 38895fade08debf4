// Fitting a window whose page is laid out for a fixed size into the room a monitor leaves it.
#pragma once

#include <algorithm>
#include <cmath>

namespace shell {

struct PageFit {
    int width = 0; // the window's inner size, logical pixels
    int height = 0;
    double zoom = 1.0; // of the page: below 1 draws it smaller, whole
    bool operator==(const PageFit&) const = default;
};

// A page laid out for `width` x `height` in a room of `room_width` x `room_height` (all logical
// pixels): as it is when it fits, else scaled down whole, keeping its proportions, so that nothing
// of it is cut off. Never smaller than a quarter of the page.
inline PageFit fit_page(int width, int height, int room_width, int room_height) {
    if (width <= 0 || height <= 0) return {width, height, 1.0};
    double zoom = std::min({1.0, double(room_width) / width, double(room_height) / height});
    zoom = std::max(zoom, 0.25);
    if (zoom >= 1.0) return {width, height, 1.0};
    return {int(std::floor(width * zoom)), int(std::floor(height * zoom)), zoom};
}

} // namespace shell
