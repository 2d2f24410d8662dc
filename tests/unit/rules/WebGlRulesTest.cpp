/*
 * Table-driven checks of two WebGL rules. needsSoftwareWebGl takes a Qt platform name and an
 * OpenGL renderer string and says whether software WebGL is wanted. withSoftwareWebGl joins the
 * software switch onto the user's own command-line flags. Each row runs under SCOPED_TRACE, and
 * EXPECT_EQ lets the loop go on, so one run reports every failing input.
 */
#include "rules/WebGlRules.h"

#include <gtest/gtest.h>

namespace {

TEST(SoftwareWebGl, OnlySoftwareRenderersOnPlatformsThatShowWindows)
{
    struct Row {
        const char* platform;
        const char* renderer;
        bool needed;
    };
    // The software rows show how the renderer is matched. Letter case does not matter, and the
    // software name may sit anywhere inside a longer renderer string. The offscreen row shows that
    // a software renderer alone is not enough on a platform that shows no windows.
    const Row rows[] = {
        {"xcb", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"wayland", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"xcb", "softpipe", true},
        {"xcb", "Software Rasterizer", true},
        {"xcb", "Google SwiftShader", true},
        {"xcb", "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)", true},
        {"xcb", "zink Vulkan 1.3(llvmpipe (LLVM 15.0.7, 256 bits) (MESA_LLVMPIPE))", true},
        {"xcb", "LLVMPIPE (LLVM 15.0.6, 256 bits)", true},
        // Real GPUs, virtual ones backed by the host's GPU among them: their blocklist stays.
        {"xcb", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"xcb", "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"xcb", "AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"xcb", "virgl (NVIDIA GeForce RTX 3060)", false},
        {"xcb", "SVGA3D; build: RELEASE;  LLVM;", false},
        // No OpenGL at all: nothing for the engine to draw WebGL with.
        {"xcb", "", false},
        {"offscreen", "llvmpipe (LLVM 15.0.6, 256 bits)", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.platform << " | " << row.renderer);
        EXPECT_EQ(WebGlRules::needsSoftwareWebGl(row.platform, row.renderer), row.needed);
    }
}

TEST(SoftwareWebGl, SwitchJoinsTheUsersFlagsOnce)
{
    struct Row {
        const char* flags;
        const char* result;
    };
    // An empty or blank list gives the switch alone. Other flags keep their text, quoted spaces
    // included, and gain the switch after one space. A switch that is already present as a whole
    // flag, anywhere in the list, leaves the list as it is. A longer flag that only begins with
    // the switch's text does not count as present.
    const Row rows[] = {
        {"", "--enable-webgl-software-rendering"},
        {"  ", "--enable-webgl-software-rendering"},
        {"--js-flags=--expose-gc", "--js-flags=--expose-gc --enable-webgl-software-rendering"},
        {"--proxy-server=\"http://a b\" --disable-gpu",
         "--proxy-server=\"http://a b\" --disable-gpu --enable-webgl-software-rendering"},
        {"--enable-webgl-software-rendering", "--enable-webgl-software-rendering"},
        {"--a --enable-webgl-software-rendering --b", "--a --enable-webgl-software-rendering --b"},
        {"--enable-webgl-software-rendering-later",
         "--enable-webgl-software-rendering-later --enable-webgl-software-rendering"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        EXPECT_EQ(WebGlRules::withSoftwareWebGl(row.flags), row.result);
    }
}

}
