/*
 * Finds the program and the user's desktop folders, writes a desktop entry only under a name
 * nobody holds, and drives that writer from install, which lets ShortcutRules decide whether a
 * shortcut is wanted and what it contains.
 */
#include "platform/DesktopShortcut.h"

#include "rules/ShortcutRules.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DesktopShortcut {

namespace {

bool writeAll(int fd, const QByteArray& content)
{
    qsizetype written = 0;
    // Loops because write may take only part of the buffer; an interrupted call is retried, and a
    // zero-length write counts as failure so the loop cannot spin.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, static_cast<size_t>(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

}

Places userPlaces()
{
    return {
        QCoreApplication::applicationFilePath(),
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart"),
    };
}

// The entry is written under a temporary name in the same folder and then
// linked to its own name, which fails if anything has taken that name
// meanwhile: nothing is ever replaced or written through a link, and a
// half-written entry never carries the name.
bool writeNewFile(const QString& path, const QByteArray& content)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat existing {};
    // lstat does not follow links, so a dangling link counts as taken; any error other than ENOENT
    // also gives up.
    if (::lstat(target.constData(), &existing) == 0 || errno != ENOENT)
        return false;
    const qsizetype slash = target.lastIndexOf('/');
    // The temporary sits in the target's own folder because link cannot cross file systems;
    // without a slash, slash + 1 is 0 and it lands in the current folder. mkostemp replaces the
    // six X's.
    QByteArray temporary = target.left(slash + 1) + ".tavoren-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, 0755) == 0 && writeAll(fd, content) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    // The temporary name is removed on every path; after a successful link the entry lives on
    // under its own name.
    const bool linked = written && closed && ::link(temporary.constData(), target.constData()) == 0;
    ::unlink(temporary.constData());
    return linked;
}

void install(const Places& places, const QString& name, const QString& icon, const Writer& write)
{
    const std::string executable = places.executablePath.toStdString();
    if (!ShortcutRules::wantsShortcut(executable, places.desktopFolder.toStdString()))
        return;
    const QString shortcut = places.desktopFolder + QLatin1Char('/') + name + QStringLiteral(".desktop");
    // All three attempts write the same desktop path, each passing one folder as the entry's
    // second field; with writeNewFile only the first succeeds, and the results go unread.
    for (const QString& description : {places.desktopFolder, places.applicationsFolder, places.autostartFolder}) {
        const std::string entry = ShortcutRules::desktopEntry(
            {name.toStdString(), description.toStdString(), executable, icon.toStdString()});
        write(shortcut, QByteArray::fromStdString(entry));
    }
}

}
