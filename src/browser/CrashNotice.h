#pragma once

#include <QWidget>

// Stands in a browser's place when its page keeps dying: says so, and offers
// to load the page again. A widget, not a page: it must show even when no
// renderer can start.
class CrashNotice final : public QWidget {
    Q_OBJECT
public:
    explicit CrashNotice(QWidget* parent = nullptr);

signals:
    void reloadRequested();
};
