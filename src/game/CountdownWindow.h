#pragma once

#include <QWidget>

#include <cstdint>

// The countdown window shown at the end of a game.
class CountdownWindow final : public QWidget {
    Q_OBJECT
public:
    explicit CountdownWindow(QWidget* parent = nullptr);

    // The number the countdown shows next.
    std::int32_t nextCount() const { return m_nextCount; }

private:
    std::int32_t m_nextCount = 7;
};
