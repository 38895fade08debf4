#include "scoped_env.h"
#include "shell/gl_renderer.h"

#include <gtest/gtest.h>

// What the EGL says of itself on machines without and with a graphics card.
TEST(SoftwareGl, ToldByTheDriverNameOrElseTheRendererString) {
    struct Case {
        const char* driver;
        const char* renderer;
        bool software;
    };
    const Case cases[] = {
        {"swrast", "", true},     // Mesa on Xvfb or an X server without a 3D driver
        {"kms_swrast", "", true}, // Mesa on a kernel display without a 3D engine
        {"iris", "", false},
        {"radeonsi", "", false},
        {"virtio_gpu", "", false},
        // The driver's name settles it even where a renderer string would say otherwise.
        {"iris", "llvmpipe (LLVM 15.0.6, 256 bits)", false},
        // No driver name (another vendor's EGL): the renderer string.
        {"", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"", "softpipe", true},
        {"", "Google SwiftShader", true},
        {"", "Mesa X11 Software Rasterizer", true},
        {"", "NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", "AMD Radeon Graphics (radeonsi, renoir, LLVM 15.0.6)", false},
        {"", "", false}, // nothing to tell by: WebKit keeps its own choice
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::software_gl(c.driver, c.renderer), c.software)
            << "driver '" << c.driver << "', renderer '" << c.renderer << "'";
}

// The variable that asks WebKit to paint on the CPU, as set at start or by the user.
TEST(SoftwareGl, PagesArePaintedOnTheCpuWhenTheVariableAsksForIt) {
    struct Case {
        const char* value; // null: not set
        bool cpu;
    };
    const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}};
    for (const auto& c : cases) {
        ScopedEnv painting(shell::cpu_painting_variable, c.value);
        EXPECT_EQ(shell::pages_painted_on_cpu(), c.cpu) << (c.value ? c.value : "unset");
    }
}
