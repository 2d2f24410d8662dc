#include "platform/GraphicsSupport.h"

#include "rules/WebGlRules.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <string>

namespace GraphicsSupport {
namespace {

constexpr char FlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

// GL_RENDERER of a context like the windows' own; empty without OpenGL.
std::string openGlRenderer()
{
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    context.doneCurrent();
    return renderer;
}

}

void allowWebGlOnSoftwareOpenGl()
{
    if (!WebGlRules::needsSoftwareWebGl(QGuiApplication::platformName().toStdString(), openGlRenderer()))
        return;
    // The engine reads its flags when it starts, with the first profile.
    const std::string flags = WebGlRules::withSoftwareWebGl(qgetenv(FlagsVariable).toStdString());
    qputenv(FlagsVariable, QByteArray::fromStdString(flags));
}

}
