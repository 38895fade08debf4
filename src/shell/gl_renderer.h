// Telling a software GL from a graphics card's, by what the EGL says of itself. Without a GPU the
// pages' tiles are better painted on the CPU than rasterised by a GL emulated on the CPU.
#pragma once

#include <string_view>

namespace shell {

// `driver`: the EGL driver's name where the EGL tells it (Mesa does), else empty. `renderer`: the
// GL renderer string where no driver name was had, else empty. False when neither says anything.
inline bool software_gl(std::string_view driver, std::string_view renderer) {
    // Mesa's software drivers: on a plain X server, and on a kernel display without a 3D engine.
    if (driver == "swrast" || driver == "kms_swrast") return true;
    if (!driver.empty()) return false;
    for (std::string_view software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (renderer.find(software) != std::string_view::npos) return true;
    return false;
}

} // namespace shell
