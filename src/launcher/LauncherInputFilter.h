#pragma once

#include <QObject>

class QWidget;

// The input filter while the launcher is the only window in use: Ctrl+N is
// dropped everywhere, right clicks and context menus on the portal page too.
class LauncherInputFilter final : public QObject {
public:
    LauncherInputFilter(const QWidget* browser, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QWidget* m_browser;
};
