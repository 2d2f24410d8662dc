/*
 * Checks that safeFileName reduces a suggested download name to a bare file name that stays in the
 * folder, is not hidden and is not empty, and that numberedFileName adds a counter for names
 * already taken.
 */
#include "rules/DownloadRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DownloadNames, NeverLeaveTheFolderNorHideNorVanish)
{
    struct Row {
        std::string suggested;
        std::string saved;
    };
    // Only the part after the last slash or backslash is kept. Leading dots and surrounding spaces
    // are removed, and control characters are dropped. A name left empty falls back to "download".
    const Row rows[] = {
        {"game.zip", "game.zip"},
        {"../../x", "x"},
        {"..\\..\\evil.exe", "evil.exe"},
        {"dir/sub/name.txt", "name.txt"},
        {"/etc/passwd", "passwd"},
        {"..", "download"},
        {".bashrc", "bashrc"},
        {" . hidden ", "hidden"},
        {"", "download"},
        {"a/", "download"},
        {std::string("bad\nname\t\x01.txt"), "badname.txt"},
        {"塔沃伦 存档.sav", "塔沃伦 存档.sav"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.suggested);
        EXPECT_EQ(DownloadRules::safeFileName(row.suggested), row.saved);
    }
}

TEST(DownloadNames, LongNamesAreCutBetweenCharacters)
{
    std::string longName;
    for (int i = 0; i < 100; ++i)
        longName += "塔";  // three bytes each
    const std::string saved = DownloadRules::safeFileName(longName);
    EXPECT_LE(saved.size(), 200u);
    // One hundred three-byte characters make 300 bytes, so a result of at most 200 bytes that is a
    // multiple of three and a prefix of the input splits no character.
    EXPECT_EQ(saved.size() % 3, 0u);
    EXPECT_EQ(saved, longName.substr(0, saved.size()));
}

TEST(DownloadNames, TakenNamesGetANumberBeforeTheExtension)
{
    EXPECT_EQ(DownloadRules::numberedFileName("game.zip", 2), "game (2).zip");
    // Only the last dot starts the extension, so "archive.tar.gz" with 3 gives "archive.tar
    // (3).gz".
    EXPECT_EQ(DownloadRules::numberedFileName("archive.tar.gz", 3), "archive.tar (3).gz");
    EXPECT_EQ(DownloadRules::numberedFileName("README", 2), "README (2)");
    EXPECT_EQ(DownloadRules::numberedFileName("download", 10), "download (10)");
}

}
