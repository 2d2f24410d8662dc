/*
 * Opens an address through a replaceable opener, and through the desktop's default handler when
 * none is set.
 */
#include "platform/DesktopLinks.h"

#include <QDesktopServices>
#include <QUrl>

namespace DesktopLinks {
namespace {
Opener opener;
}

void open(const QString& address)
{
    if (opener)
        opener(address);
    else
        QDesktopServices::openUrl(QUrl(address));
}

void setOpener(Opener newOpener)
{
    opener = std::move(newOpener);
}

}
