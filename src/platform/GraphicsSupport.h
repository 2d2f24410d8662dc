#pragma once

// Lets game pages use WebGL on a machine whose OpenGL is drawn in software
// (llvmpipe in a virtual machine or under Xvfb), where the web engine's GPU
// blocklist would refuse it; a real GPU keeps its blocklist.
namespace GraphicsSupport {

// After the application object exists, before the first web page: asks the
// OpenGL renderer's name and, for a software one, adds the engine's switch to
// QTWEBENGINE_CHROMIUM_FLAGS, after the user's own flags.
void allowWebGlOnSoftwareOpenGl();

}
