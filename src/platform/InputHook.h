#pragma once

#include <QObject>
#include <QPointer>

// The program's input hook: one filter at a time sees every event of every
// window before it is delivered, and drops it by returning true.
class InputHook final {
public:
    InputHook() = default;
    // The filter in force goes out of force with the hook.
    ~InputHook();
    InputHook(const InputHook&) = delete;
    InputHook& operator=(const InputHook&) = delete;

    // Puts the filter in force in place of the one before; null for none.
    void setFilter(QObject* filter);
    QObject* filter() const { return m_filter; }

private:
    QPointer<QObject> m_filter;
};
