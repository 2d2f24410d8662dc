/*
 * Checks the desktop shortcut rules. wantsShortcut decides from the program path and the desktop
 * folder whether to make a shortcut. execValue quotes a path for an Exec key, and desktopEntry
 * writes the whole entry. parseExec reads an Exec value back in three stages, so the arguments a
 * launcher would see can be compared with the original path.
 */
#include "rules/ShortcutRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using ShortcutRules::desktopEntry;
using ShortcutRules::execValue;
using ShortcutRules::wantsShortcut;

// Reads an Exec value back as a launcher does: the string type's escapes
// first, then the quoting of arguments, then the doubled percent signs.
// Nothing on a malformed value.
std::optional<std::vector<std::string>> parseExec(const std::string& value)
{
    // A backslash must be followed by s, n, t, r or another backslash. A trailing backslash or any
    // other letter ends the parse with nothing.
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            unescaped += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case 's': unescaped += ' '; break;
        case 'n': unescaped += '\n'; break;
        case 't': unescaped += '\t'; break;
        case 'r': unescaped += '\r'; break;
        case '\\': unescaped += '\\'; break;
        default: return std::nullopt;
        }
    }
    // Arguments are split on spaces, and runs of spaces are skipped.
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < unescaped.size()) {
        if (unescaped[i] == ' ') {
            ++i;
            continue;
        }
        std::string argument;
        if (unescaped[i] == '"') {
            // Inside double quotes, only a quote, backtick, dollar or backslash may follow a
            // backslash. A bare backtick or dollar is refused, and an unclosed quote gives
            // nothing.
            for (++i;; ++i) {
                if (i == unescaped.size())
                    return std::nullopt;
                const char c = unescaped[i];
                if (c == '"')
                    break;
                if (c == '\\') {
                    if (++i == unescaped.size())
                        return std::nullopt;
                    const char escaped = unescaped[i];
                    if (escaped != '"' && escaped != '`' && escaped != '$' && escaped != '\\')
                        return std::nullopt;
                    argument += escaped;
                } else if (c == '`' || c == '$') {
                    return std::nullopt;
                } else {
                    argument += c;
                }
            }
            // Steps past the closing quote; the quoted argument ends there.
            ++i;
        } else {
            for (; i < unescaped.size() && unescaped[i] != ' '; ++i)
                argument += unescaped[i];
        }
        // Every percent sign must be doubled. "%%" gives one, and a lone one gives nothing, so
        // "100%" must arrive written as "100%%".
        std::string literal;
        for (std::size_t j = 0; j < argument.size(); ++j) {
            if (argument[j] == '%') {
                if (j + 1 == argument.size() || argument[j + 1] != '%')
                    return std::nullopt;
                ++j;
            }
            literal += argument[j];
        }
        arguments.push_back(literal);
    }
    return arguments;
}

TEST(DesktopShortcutDecision, NoneOnlyForAProgramDirectlyOnTheDesktop)
{
    struct Row {
        const char* executable;
        const char* desktop;
        bool wanted;
    };
    // False only when the text before the program's last slash equals the desktop text exactly,
    // letter case included. "tavoren" and "/tavoren" both leave an empty folder, which matches the
    // empty desktop.
    const Row rows[] = {
        {"/home/ann/Desktop/tavoren", "/home/ann/Desktop", false},
        {"/home/ann/Desktop/games/tavoren", "/home/ann/Desktop", true},
        {"/home/ann/desktop/tavoren", "/home/ann/Desktop", true},
        // Compared as text: no trailing slash, no resolving of links or dots.
        {"/home/ann/Desktop/tavoren", "/home/ann/Desktop/", true},
        {"/home/ann/./Desktop/tavoren", "/home/ann/Desktop", true},
        {"/usr/bin/tavoren", "/home/ann/Desktop", true},
        {"tavoren", "", false},
        {"/tavoren", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.executable);
        EXPECT_EQ(wantsShortcut(row.executable, row.desktop), row.wanted);
    }
}

TEST(DesktopShortcutExec, EveryPathReadsBackExactly)
{
    const char* paths[] = {
        "/usr/bin/tavoren",
        "/home/ann/My Games/Tavoren/tavoren",
        "/opt/\"quoted\"/tavoren",
        "/opt/`id`/tavoren",
        "/opt/$HOME/tavoren",
        "/opt/back\\slash/tavoren",
        "/opt/100%/tavoren %u %f",
        "/opt/semi;colon&amp|pipe>less<'single'/tavoren",
        "/opt/line\nend\ttab\rreturn/tavoren",
        "/opt/游戏/塔沃伦",
        "/opt/\\\\s/\\n/tavoren",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // Each value must stay on one line and read back as the path alone. When the path holds a
        // percent sign, an "env" argument is expected before it.
        const std::string value = execValue(path);
        EXPECT_EQ(value.find('\n'), std::string::npos);
        std::vector<std::string> expected{path};
        if (std::string_view(path).find('%') != std::string_view::npos)
            expected.insert(expected.begin(), "env");
        EXPECT_EQ(parseExec(value), expected);
    }
}

TEST(DesktopShortcutEntry, HoldsTheProgramItsFolderAndIcon)
{
    // The fields are name, folder, program and icon. The folder goes into Comment, and a program
    // path with a space is quoted in Exec.
    const std::string entry = desktopEntry({"Tavoren", "/home/ann/Desktop", "/opt/my games/tavoren", "tavoren"});
    EXPECT_EQ(entry, "[Desktop Entry]\n"
                     "Type=Application\n"
                     "Version=1.0\n"
                     "Name=Tavoren\n"
                     "Comment=/home/ann/Desktop\n"
                     "Exec=\"/opt/my games/tavoren\"\n"
                     "Icon=tavoren\n"
                     "Terminal=false\n");
    // A folder name cannot add a line of its own.
    EXPECT_EQ(desktopEntry({"Tavoren", "/home/x\nExec=evil", "/t", "i"}).find("\nExec=evil"), std::string::npos);
}

}
