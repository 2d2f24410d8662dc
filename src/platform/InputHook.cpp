/*
 * Keeps at most one application-wide event filter installed, taking the old one off before putting
 * the new one on.
 */
#include "platform/InputHook.h"

#include <QCoreApplication>

InputHook::~InputHook()
{
    setFilter(nullptr);
}

void InputHook::setFilter(QObject* filter)
{
    if (m_filter && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_filter);
    m_filter = filter;
    if (m_filter && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(m_filter);
}
