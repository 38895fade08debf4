#include "menu/tray_icon.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Share {
    int index;
    double weight;
};

// For each new index along one side, the old indices it covers and the share of each.
std::vector<std::vector<Share>> coverage(int from, int to) {
    std::vector<std::vector<Share>> table(to);
    double step = static_cast<double>(from) / to;
    for (int j = 0; j < to; ++j) {
        double begin = j * step, end = (j + 1) * step;
        for (int i = static_cast<int>(begin); i < from && i < end; ++i) {
            double overlap = std::min(end, i + 1.0) - std::max(begin, static_cast<double>(i));
            if (overlap > 0) table[j].push_back({i, overlap / step});
        }
    }
    return table;
}

std::uint8_t channel(double value) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

shell::Icon scale_icon(const shell::Icon& icon, int width, int height) {
    if (width <= 0 || height <= 0 || icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != static_cast<std::size_t>(icon.width) * icon.height * 4)
        return icon;
    // Colours premultiplied by opacity, so that averaging weighs each colour by how much shows.
    std::vector<double> old_pixels(icon.rgba.size());
    for (std::size_t p = 0; p < icon.rgba.size(); p += 4) {
        double alpha = icon.rgba[p + 3] / 255.0;
        for (int c = 0; c < 3; ++c)
            old_pixels[p + c] = icon.rgba[p + c] * alpha;
        old_pixels[p + 3] = icon.rgba[p + 3];
    }
    auto columns = coverage(icon.width, width);
    auto rows = coverage(icon.height, height);

    // Across first (new width, old height), then down.
    std::vector<double> across(static_cast<std::size_t>(width) * icon.height * 4, 0.0);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < width; ++x)
            for (const Share& s : columns[x])
                for (int c = 0; c < 4; ++c)
                    across[(y * width + x) * 4 + c] +=
                        s.weight * old_pixels[(y * icon.width + s.index) * 4 + c];

    shell::Icon scaled{width, height,
                       std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (const Share& s : rows[y])
                for (int c = 0; c < 4; ++c)
                    sum[c] += s.weight * across[(s.index * width + x) * 4 + c];
            std::uint8_t* out = &scaled.rgba[(y * width + x) * 4];
            double alpha = sum[3] / 255.0;
            for (int c = 0; c < 3; ++c)
                out[c] = alpha > 0 ? channel(sum[c] / alpha) : 0;
            out[3] = channel(sum[3]);
        }
    }
    return scaled;
}
