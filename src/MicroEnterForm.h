/*
 * Declares the launcher window, whose controls are public raw pointers filled in by the
 * constructor and owned through Qt's parent tree. Click and timer handlers run on the GUI thread,
 * the IdTCPServer0 handlers on the server's threads. Four globals sit beside it: the window
 * pointer, the channel, the first-blank flag and the command port, all set or read by the
 * launcher's code.
 */
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

class ImageControl;
class TcpConnection;
class TcpServer;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class TGraphicButton;
class WebBrowser;

// The launcher window: the portal page in a fixed, skinned, borderless frame.
class TForm1 final : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Child widgets, created in the constructor and deleted with the window by Qt's parent tree.
    ImageControl* Image1;
    TGraphicButton* GraphicButton2;
    TGraphicButton* GraphicButton3;
    TGraphicButton* GraphicButton4;
    TGraphicButton* GraphicButton5;
    WebBrowser* WebBrowser1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QWidget* Panel1;
    QWidget* Panel2;
    QWidget* Panel3;
    QWidget* Panel4;
    QWidget* Panel5;
    QWidget* Panel6;
    QWidget* Panel7;
    TGraphicButton* GraphicButton1;
    QWidget* Panel8;
    TGraphicButton* GraphicButton6;
    TGraphicButton* GraphicButton0;
    QLabel* Label1;
    // Owned here and reset first in the destructor, before the child widgets go.
    std::unique_ptr<TcpServer> IdTCPServer0;
    QTimer* Timer1;
    ImageControl* Image2;

    QString ShortcutName;

    void LoadPortalPage();
    void ExecScript(const QString& script);
    void StartCommandServer();
    void StopCommandServer();

    void FormCreate();
    void GraphicButton0Click(QObject* sender);
    void GraphicButton1Click(QObject* sender);
    void GraphicButton2Click(QObject* sender);
    void GraphicButton3Click(QObject* sender);
    void GraphicButton4Click(QObject* sender);
    void GraphicButton5Click(QObject* sender);
    void Timer1Timer();
    void Button1Click();
    void WebBrowser1NavigateComplete2(const QString& address);
    // The command server's events, on its connection and listener threads.
    void IdTCPServer0Disconnect(TcpConnection& connection);
    void IdTCPServer0Exception(TcpConnection& connection, const std::exception& error);
    void IdTCPServer0ListenException(const std::string& message);
    void IdTCPServer0Execute(TcpConnection& connection);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OpenPortalLink(int linkType);
    void HandOff(const QString& gameAddress);
};

// Set by the TForm1 constructor.
extern TForm1* Form1;
extern std::int32_t ChannelId;
// Raised by the constructor and lowered once the first blank page has been styled.
extern bool FirstBlankPending;
extern std::uint16_t LauncherServerPort;
