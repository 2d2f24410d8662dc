#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The shortcut to the running program on the user's desktop: a desktop entry
// "<name>.desktop", made at every start unless one is there already.
namespace DesktopShortcut {

// Where the program and the user's folders are.
struct Places {
    QString executablePath;
    QString desktopFolder;
    QString applicationsFolder;
    QString autostartFolder;
};

// The running program and the folders of the user's desktop session.
Places userPlaces();

// Writes a new file whole, or nothing; false when anything, even a dangling
// link, already has the name, or the write failed.
using Writer = std::function<bool(const QString& path, const QByteArray& content)>;
bool writeNewFile(const QString& path, const QByteArray& content);

// Makes three attempts, each described by one of the desktop, applications
// and autostart folders in turn, at the one shortcut on the desktop; the
// first that finds the name free writes it. None for a program that lies
// directly in the desktop folder. Failures are silent.
void install(const Places& places, const QString& name, const QString& icon, const Writer& write = writeNewFile);

}
