// Telling a software GL from a graphics card's, by what the EGL says of itself. Without a GPU the
// pages' tiles are better painted on the CPU than rasterised by a GL emulated on the CPU.
#pragma once

#include <cstdlib>
#include <string_view>

namespace shell {

// The variable through which WebKit is asked to paint the pages' tiles on the CPU: set at start
// where the GL is a software one (shell/gtk/tile_painting.cpp), or by the user.
inline constexpr const char* cpu_painting_variable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Whether the web processes paint on the CPU, so that every frame of a page costs a repaint in
// software: the variable is set to anything but "0".
inline bool pages_painted_on_cpu() {
    const char* value = std::getenv(cpu_painting_variable);
    return value && *value && std::string_view(value) != "0";
}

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
