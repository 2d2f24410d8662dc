#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>

class WebBrowser;

// The game window: the game page in a borderless frame of its own.
class TForm2 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    QWidget* Panel2;
    WebBrowser* WebBrowser1;

    bool GameLoaded = false;

    void OpenGame(const QString& gameAddress);
    void StartCommandServer();
    void StopCommandServer();

protected:
    void resizeEvent(QResizeEvent* event) override;
};

extern TForm2* Form2;
extern std::uint16_t GameServerPort;
extern std::int32_t CloseTicksLeft;
