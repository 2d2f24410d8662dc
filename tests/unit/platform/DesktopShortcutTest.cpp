/*
 * Tests DesktopShortcut::install in a temporary home whose Desktop folder is made in SetUp, with
 * apps and autostart paths passed in Places. It checks five things: an executable directly on the
 * desktop gets no entry, a fresh desktop gets one executable .desktop file, anything already at
 * the entry's path is left alone, a failed write is followed by later attempts, and a missing
 * desktop folder isn't created.
 */
#include "platform/DesktopShortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using DesktopShortcut::install;
using DesktopShortcut::Places;

class DesktopShortcutTest : public testing::Test {
protected:
    Places placesFor(const QString& executable) const
    {
        // The Places order is executable, desktop folder, apps folder, autostart folder.
        return {executable, desktop(), m_home.filePath("apps"), m_home.filePath("autostart")};
    }

    QString desktop() const { return m_home.filePath("Desktop"); }
    QString shortcut() const { return desktop() + "/Tavoren.desktop"; }

    QStringList desktopFiles() const
    {
        return QDir(desktop()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // Returns what follows "Comment=" (8 characters). "(unreadable)" tells a missing file apart
    // from a file with no Comment line.
    QByteArray commentOf(const QString& path) const
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return "(unreadable)";
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("Comment="))
                return line.mid(8);
        return {};
    }

    // ASSERT in SetUp ends the test at once if the Desktop folder cannot be made.
    void SetUp() override { ASSERT_TRUE(QDir(m_home.path()).mkdir("Desktop")); }

    QTemporaryDir m_home;
};

TEST_F(DesktopShortcutTest, ProgramOnTheDesktopItselfGetsNone)
{
    install(placesFor(desktop() + "/tavoren"), "Tavoren", "tavoren");
    EXPECT_TRUE(desktopFiles().isEmpty());
}

TEST_F(DesktopShortcutTest, FreshDesktopGetsOneExecutableEntryDescribedByTheDesktop)
{
    // Only an executable directly in the desktop folder is skipped. One in a subfolder, or in a
    // folder whose name differs only in case, still gets the entry.
    for (const QString& executable : {desktop() + "/games/tavoren", m_home.filePath("desktop") + "/tavoren",
                                      QStringLiteral("/opt/tavoren/tavoren")}) {
        SCOPED_TRACE(executable.toStdString());
        // The entry from the previous executable is removed so each pass starts from a fresh
        // desktop.
        QFile::remove(shortcut());
        install(placesFor(executable), "Tavoren", "tavoren");
        EXPECT_EQ(desktopFiles(), QStringList{"Tavoren.desktop"});
        EXPECT_EQ(commentOf(shortcut()), desktop().toUtf8());
        EXPECT_TRUE(QFileInfo(shortcut()).permissions() & QFile::ExeOwner);
    }
}

TEST_F(DesktopShortcutTest, WhateverHasTheNameIsLeftAsItWas)
{
    const QString elsewhere = m_home.filePath("elsewhere.txt");
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a file", [&] { QFile f(shortcut()); f.open(QIODevice::WriteOnly); f.write("mine"); }},
        {"a link to a file", [&] {
             QFile f(elsewhere);
             f.open(QIODevice::WriteOnly);
             f.write("mine");
             f.close();
             QFile::link(elsewhere, shortcut());
         }},
        {"a dangling link", [&] { QFile::link(m_home.filePath("missing"), shortcut()); }},
        {"a folder", [&] { QDir(desktop()).mkdir("Tavoren.desktop"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case may leave a folder, a file or a link at the path, so all three forms and the link
        // target are cleared first.
        QDir(shortcut()).removeRecursively();
        QFile::remove(shortcut());
        QFile::remove(elsewhere);
        c.make();
        const QFileInfo before(shortcut());
        install(placesFor("/opt/tavoren/tavoren"), "Tavoren", "tavoren");
        const QFileInfo after(shortcut());
        // An unchanged link state, type and size show the existing entry was neither replaced nor
        // written through a link. A dangling link's target must not be created.
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.size(), before.size());
        EXPECT_FALSE(QFile::exists(m_home.filePath("missing")));
        if (QFile::exists(elsewhere)) {
            QFile f(elsewhere);
            f.open(QIODevice::ReadOnly);
            EXPECT_EQ(f.readAll(), "mine");
        }
        // No temporary file stays behind.
        EXPECT_EQ(desktopFiles(), QStringList{"Tavoren.desktop"});
    }
}

TEST_F(DesktopShortcutTest, LaterAttemptWritesWhenAnEarlierOneFailed)
{
    int attempts = 0;
    // A writer passed to install is used instead of the default. This one refuses its first call
    // and hands later calls to writeNewFile.
    const auto failingFirst = [&](const QString& path, const QByteArray& content) {
        return ++attempts > 1 && DesktopShortcut::writeNewFile(path, content);
    };
    install(placesFor("/opt/tavoren/tavoren"), "Tavoren", "tavoren", failingFirst);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(commentOf(shortcut()), m_home.filePath("apps").toUtf8());
}

TEST_F(DesktopShortcutTest, MissingDesktopFolderIsNotCreated)
{
    ASSERT_TRUE(QDir(desktop()).removeRecursively());
    install(placesFor("/opt/tavoren/tavoren"), "Tavoren", "tavoren");
    // install writes nothing when the desktop folder is absent, rather than creating it.
    EXPECT_FALSE(QFileInfo::exists(desktop()));
}

}
