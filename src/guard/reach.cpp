#include "guard/reach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

shell::Point window_target(const shell::Rect& window) {
    long long left = window.x, right = static_cast<long long>(window.x) + window.width;
    return {static_cast<int>((left + right) / 2), window.y + window_top_offset};
}

std::optional<shell::Point> tab_target(const shell::Rect& tab) {
    if (tab.width < min_tab_width) return std::nullopt;
    long long top = tab.y, bottom = static_cast<long long>(tab.y) + tab.height;
    return shell::Point{tab.x + tab.width - close_box_offset, static_cast<int>((top + bottom) / 2)};
}

shell::Point choose_target(const std::optional<shell::Rect>& tab,
                           const std::optional<shell::Rect>& window, shell::Point cat,
                           shell::Size cat_size) {
    if (tab)
        if (auto close_box = tab_target(*tab)) return *close_box;
    if (window) return window_target(*window);
    return {cat.x + static_cast<int>(cat_size.width / 2), cat.y - fallback_height};
}

int scaled(double k, double scale) {
    double value = std::trunc(k * scale);
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp<double>(value, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

std::optional<shell::Point> start_point(shell::Point cat, shell::Size cat_size,
                                        const shell::Monitor& monitor) {
    const double s = monitor.scale;
    long long mx = monitor.position.x, my = monitor.position.y;
    long long x_low = mx + scaled(70, s), x_high = mx + monitor.size.width - scaled(70, s);
    long long y_low = my + scaled(120, s), y_high = my + monitor.size.height - scaled(20, s);
    // A monitor smaller than the margins leaves no room for the arm's start.
    if (x_low > x_high || y_low > y_high) return std::nullopt;
    long long x = cat.x + static_cast<long long>(cat_size.width / 2);
    long long y = static_cast<long long>(cat.y) + cat_size.height - scaled(62, s);
    return shell::Point{static_cast<int>(std::clamp(x, x_low, x_high)),
                        static_cast<int>(std::clamp(y, y_low, y_high))};
}

nlohmann::json to_logical_json(double x, double y, shell::Point origin, double scale) {
    auto logical = [scale](double value, int from) -> nlohmann::json {
        double result = (value - from) / scale;
        if (!std::isfinite(result)) return nullptr;
        return result;
    };
    return {{"x", logical(x, origin.x)}, {"y", logical(y, origin.y)}};
}
