#pragma once

#include <string>
#include <string_view>

// WebGL where OpenGL is drawn in software (llvmpipe in a virtual machine or
// under Xvfb): the web engine's GPU blocklist refuses WebGL on such a
// renderer, though it draws correctly, only slower. A real GPU's blocklist
// stays in force.
namespace WebGlRules {

// Whether pages on the Qt platform plug-in `platform`, whose OpenGL renderer
// is named `renderer` (GL_RENDERER), need WebGL on software OpenGL. Never on
// the offscreen platform: its windows are composed by Qt Quick's software
// renderer, which crashes on the engine's OpenGL frames.
bool needsSoftwareWebGl(std::string_view platform, std::string_view renderer);

// The engine's flags (QTWEBENGINE_CHROMIUM_FLAGS) with its switch for WebGL on
// software OpenGL added, the user's own flags kept as they are.
std::string withSoftwareWebGl(std::string_view flags);

}
