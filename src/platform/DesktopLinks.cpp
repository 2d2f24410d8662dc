#include "platform/DesktopLinks.h"

#include <QDesktopServices>
#include <QUrl>

namespace DesktopLinks {
namespace {
Opener opener;
}

void Open(const QString& address)
{
    if (opener)
        opener(address);
    else
        QDesktopServices::openUrl(QUrl(address));
}

void SetOpener(Opener newOpener)
{
    opener = std::move(newOpener);
}

}
