/*
 * Drops an event only when it yields filtered input, taken relative to the portal browser, that
 * InputFilterRules::launcherDrops rejects.
 */
#include "launcher/LauncherInputFilter.h"

#include "platform/FilteredInput.h"

LauncherInputFilter::LauncherInputFilter(const QWidget* browser, QObject* parent)
    : QObject(parent)
    , m_browser(browser)
{
    setObjectName(QStringLiteral("launcherInputFilter"));
}

bool LauncherInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    const auto input = filteredInputOf(watched, event, m_browser);
    return input && InputFilterRules::launcherDrops(*input);
}
