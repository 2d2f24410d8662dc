#include "MicroGameForm.h"

#include "app/WebBrowser.h"

#include <QGuiApplication>
#include <QScreen>

TForm2* Form2 = nullptr;
std::uint16_t GameServerPort = 10803;
std::int32_t CloseTicksLeft = 2;

namespace {
constexpr int Frame = 2;
constexpr float SizeScale = 0.9f;
}

TForm2::TForm2(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Tavoren"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    WebBrowser1 = new WebBrowser(Panel2);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));

    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    resize(static_cast<int>(workArea.width() * SizeScale), static_cast<int>(workArea.height() * SizeScale));
    move(workArea.center() - rect().center());
}

TForm2::~TForm2() = default;

void TForm2::OpenGame(const QString& gameAddress)
{
    WebBrowser1->Navigate(gameAddress);
    GameLoaded = true;
    StartCommandServer();
}

void TForm2::StartCommandServer()
{
}

void TForm2::StopCommandServer()
{
}

void TForm2::resizeEvent(QResizeEvent*)
{
    Panel2->setGeometry(rect().adjusted(Frame, Frame, -Frame, -Frame));
    WebBrowser1->setGeometry(Panel2->rect());
}
