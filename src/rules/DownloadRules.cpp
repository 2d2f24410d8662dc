/*
 * Turns a suggested download name into a safe file name, and builds numbered alternatives for a
 * taken name, working on the name's bytes as UTF-8.
 */
#include "rules/DownloadRules.h"

namespace DownloadRules {

namespace {

constexpr std::size_t MaxBytes = 200;

bool isContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}

std::string safeFileName(std::string_view suggested)
{
    // Either separator counts, so "a\b/c.txt" keeps only "c.txt".
    const auto separator = suggested.find_last_of("/\\");
    if (separator != std::string_view::npos)
        suggested.remove_prefix(separator + 1);
    std::string name;
    for (const char c : suggested)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            name += c;
    // Strips leading dots and blanks, so ".bashrc" becomes "bashrc", and a name made only of dots
    // and blanks becomes empty.
    const auto start = name.find_first_not_of(". ");
    name = start == std::string::npos ? std::string() : name.substr(start);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (name.size() > MaxBytes) {
        std::size_t cut = MaxBytes;
        // Backs up while name[cut] continues a character, so the cut never splits a multi-byte
        // sequence; the result may be shorter than 200 bytes.
        while (cut > 0 && isContinuationByte(name[cut]))
            --cut;
        name.resize(cut);
    }
    return name.empty() ? "download" : name;
}

std::string numberedFileName(std::string_view fileName, int n)
{
    const auto dot = fileName.rfind('.');
    // No dot, or a dot only at 0, means no extension. "archive.tar.gz" with 3 gives "archive.tar
    // (3).gz".
    const auto stemEnd = dot == std::string_view::npos || dot == 0 ? fileName.size() : dot;
    return std::string(fileName.substr(0, stemEnd)) + " (" + std::to_string(n) + ")"
        + std::string(fileName.substr(stemEnd));
}

}
