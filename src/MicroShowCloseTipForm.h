#pragma once

#include <QWidget>

#include <cstdint>

// The countdown window shown at the end of a game.
class TForm3 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);
};

extern TForm3* Form3;
extern std::int32_t CountdownValue;
