#pragma once

#include <string>
#include <string_view>

// The desktop shortcut to the running program: whether to make it, and the
// desktop entry it is made of.
namespace ShortcutRules {

// What comes before the last '/' of a path; empty without one.
std::string_view directoryOf(std::string_view path);

// Every start makes sure of a shortcut, except for a program that lies
// directly in the desktop folder itself, the two compared exactly as text.
bool wantsShortcut(std::string_view executablePath, std::string_view desktopFolder);

// A value of the desktop entry's string type: backslashes, line ends and
// tabs escaped, so the value reads back exactly.
std::string escapedValue(std::string_view text);

// The Exec value that starts exactly this program, whatever its path holds:
// one quoted argument with the quoting rules' and the value's escapes (run
// through env when the path holds a percent sign).
std::string execValue(std::string_view executablePath);

struct Entry {
    std::string name;
    std::string comment;
    std::string executablePath;
    std::string icon;
};

// The whole entry, UTF-8.
std::string desktopEntry(const Entry& entry);

}
