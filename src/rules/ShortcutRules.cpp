#include "rules/ShortcutRules.h"

namespace ShortcutRules {

std::string_view directoryOf(std::string_view path)
{
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
}

bool wantsShortcut(std::string_view executablePath, std::string_view desktopFolder)
{
    return directoryOf(executablePath) != desktopFolder;
}

std::string escapedValue(std::string_view text)
{
    std::string value;
    value.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

std::string execValue(std::string_view executablePath)
{
    // Inside double quotes, these four take a backslash; a percent sign is
    // doubled wherever it stands, or it would read as a field code.
    std::string argument = "\"";
    for (const char c : executablePath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            argument += '\\';
        argument += c;
        if (c == '%')
            argument += '%';
    }
    argument += '"';
    // GLib's launchers look the program up before they read "%%" as "%",
    // and find none: such a path is run through env, which is always there.
    if (executablePath.find('%') != std::string_view::npos)
        argument = "env " + argument;
    return escapedValue(argument);
}

std::string desktopEntry(const Entry& entry)
{
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" + escapedValue(entry.name) + "\n"
           "Comment=" + escapedValue(entry.comment) + "\n"
           "Exec=" + execValue(entry.executablePath) + "\n"
           "Icon=" + escapedValue(entry.icon) + "\n"
           "Terminal=false\n";
}

}
