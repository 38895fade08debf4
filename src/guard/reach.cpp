/*
 * Works out the geometry of the cat's reach in physical pixels: the target, the arm's start and
 * the area the arm can cover. choose_target prefers a tab's close box, then the window's top, then
 * a point above the cat. start_point holds a spot near the cat's bottom inside the monitor's
 * scaled margins. reach_area takes the convex hull of three widened boxes and cuts it into
 * horizontal strips clipped to the bounds. Sums that could overflow int are done in long long
 * before being narrowed.
 */
#include "guard/reach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

shell::Point window_target(const shell::Rect& window) {
    // In long long so that x plus width cannot overflow: x=100 and width=800 give a middle of 500.
    long long left = window.x, right = static_cast<long long>(window.x) + window.width;
    return {static_cast<int>((left + right) / 2), window.y + window_top_offset};
}

std::optional<shell::Point> tab_target(const shell::Rect& tab) {
    if (tab.width < min_tab_width) return std::nullopt;
    long long top = tab.y, bottom = static_cast<long long>(tab.y) + tab.height;
    // A tab at x=0, y=10, 200 wide and 30 high gives the point (182, 25): 18 px in from the right
    // edge and centred vertically.
    return shell::Point{tab.x + tab.width - close_box_offset, static_cast<int>((top + bottom) / 2)};
}

shell::Point choose_target(const std::optional<shell::Rect>& tab,
                           const std::optional<shell::Rect>& window, shell::Point cat,
                           shell::Size cat_size) {
    if (tab)
        if (auto close_box = tab_target(*tab)) return *close_box;
    if (window) return window_target(*window);
    // Fallback: the cat's horizontal middle, fallback_height pixels above its top edge.
    return {cat.x + static_cast<int>(cat_size.width / 2), cat.y - fallback_height};
}

int scaled(double k, double scale) {
    // Truncation toward zero: 70 × 1.5 gives 105, and 62 × 1.25 gives 77.
    double value = std::trunc(k * scale);
    // Tested before the clamp, because converting NaN to int is undefined behaviour.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp<double>(value, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

std::optional<shell::Point> start_point(shell::Point cat, shell::Size cat_size,
                                        const shell::Monitor& monitor) {
    const double s = monitor.scale;
    long long mx = monitor.position.x, my = monitor.position.y;
    // Margins of 70 px on each side, 120 at the top and 20 at the bottom, all scaled: a 1920-wide
    // monitor at x=0 and scale 1 allows x from 70 to 1850.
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
        // A zero scale gives an infinite or NaN result, and that result is sent as JSON null.
        if (!std::isfinite(result)) return nullptr;
        return result;
    };
    return {{"x", logical(x, origin.x)}, {"y", logical(y, origin.y)}};
}

namespace {

struct Corner {
    double x;
    double y;
};

double turn(const Corner& o, const Corner& a, const Corner& b) {
    // The cross product of o→a and o→b: positive for a counter-clockwise turn, zero when the three
    // points are collinear.
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The convex hull, counter-clockwise (Andrew's monotone chain).
std::vector<Corner> hull_of(std::vector<Corner> points) {
    std::sort(points.begin(), points.end(), [](const Corner& a, const Corner& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    // Room for the lower and upper chains together, each at most the number of points.
    std::vector<Corner> hull(2 * points.size());
    std::size_t k = 0;
    for (const Corner& p : points) {
        // Pops any point that makes a clockwise or straight turn, so collinear points are left out
        // of the hull.
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    // The upper chain walks back from the second-to-last point, and `lower` keeps its pops from
    // eating into the lower chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    // The closing point repeats the first one and is dropped.
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

void add_box(std::vector<Corner>& points, double left, double top, double right, double bottom) {
    points.insert(points.end(), {{left, top}, {right, top}, {left, bottom}, {right, bottom}});
}

} // namespace

std::vector<shell::Rect> reach_area(const shell::Rect& cat, shell::Point from, shell::Point target,
                                    int margin, const shell::Rect& bounds, int strip) {
    const double m = std::max(0, margin);
    std::vector<Corner> points;
    add_box(points, cat.x - m, cat.y - m, double(cat.x) + cat.width + m,
            double(cat.y) + cat.height + m);
    add_box(points, from.x - m, from.y - m, from.x + m, from.y + m);
    add_box(points, target.x - m, target.y - m, target.x + m, target.y + m);
    const std::vector<Corner> hull = hull_of(points);

    std::vector<shell::Rect> strips;
    const long long top = bounds.y, bottom = static_cast<long long>(bounds.y) + bounds.height;
    const long long left = bounds.x, right = static_cast<long long>(bounds.x) + bounds.width;
    // At least 1, so the strip loop always advances.
    strip = std::max(1, strip);
    for (long long y0 = top; y0 < bottom; y0 += strip) {
        const long long y1 = std::min(bottom, y0 + strip);
        // A convex outline is widest over a strip at the strip's edges or at a corner within it.
        double low = std::numeric_limits<double>::infinity(), high = -low;
        for (std::size_t i = 0; i < hull.size(); ++i) {
            const Corner& a = hull[i];
            const Corner& b = hull[(i + 1) % hull.size()];
            // The part of this edge's y range that lies inside the strip; an edge wholly outside
            // it is skipped.
            const double from_y = std::max<double>(y0, std::min(a.y, b.y));
            const double to_y = std::min<double>(y1, std::max(a.y, b.y));
            if (from_y > to_y) continue;
            for (double y : {from_y, to_y}) {
                double x = a.y == b.y ? a.x : a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
                // A horizontal edge has no single x for a given y, so both of its ends count.
                if (a.y == b.y) {
                    low = std::min({low, a.x, b.x});
                    high = std::max({high, a.x, b.x});
                }
                low = std::min(low, x);
                high = std::max(high, x);
            }
        }
        const long long x0 = std::max(left, static_cast<long long>(std::floor(low)));
        const long long x1 = std::min(right, static_cast<long long>(std::ceil(high)));
        // Also skips a strip that no edge touches, where low is still infinity, and a strip that
        // lies outside the bounds.
        if (!(low <= high) || x0 >= x1) continue;
        // Relative to the top-left corner of the bounds.
        strips.push_back({static_cast<int>(x0 - left), static_cast<int>(y0 - top),
                          static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)});
    }
    return strips;
}
