/*
 * Builds the launcher window by hand from a skin image, picture buttons and an embedded browser,
 * then loads the portal page and starts a loopback command server. Each completed navigation goes
 * through PortalRules::JudgeNavigation: the first blank page gets styling scripts, and a hand-off
 * verdict stops the server, blanks the browser, hides the launcher and passes the game address to
 * Form2. The command server's threads can only ask for navigation, and that request is queued onto
 * the GUI thread. ChannelId and FirstBlankPending are set in the constructor and read by the rules
 * calls; closing this window quits the application.
 */
#include "MicroEnterForm.h"

#include "BuildSettings.h"
#include "ImageControl.h"
#include "MicroGameForm.h"
#include "Picture.h"
#include "Tgraphicbtn.h"
#include "app/WebBrowser.h"
#include "command/CommandService.h"
#include "platform/DesktopLinks.h"
#include "platform/TcpServer.h"
#include "platform/TextCodec.h"
#include "rules/PortalRules.h"

#include <QBitmap>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <ctime>

// Points at the most recently constructed launcher; set in its constructor.
TForm1* Form1 = nullptr;
// Zero means no portal channel: LoadPortalPage then shows the manual address field and GO button
// instead of a portal page.
std::int32_t ChannelId = 0;
// True until the first blank page has been styled; cleared in WebBrowser1NavigateComplete2.
bool FirstBlankPending = false;
// Port the launcher's loopback command server listens on.
std::uint16_t LauncherServerPort = 3581;

namespace {

// Fixed client size, also used for the skin image control whose alpha shapes the window.
constexpr int ClientWidth = 1127;
constexpr int ClientHeight = 621;

// Bundled in portal, resource, game order for every PortalRules call in this file.
PortalRules::Hosts ConfiguredHosts()
{
    return {BuildSettings::PortalHost, BuildSettings::ResourceHost, BuildSettings::GameHost};
}

// Plain holder widget; each picture button is sized to fill the panel it is created in.
QWidget* NewPanel(QWidget* parent, const char* name, const QRect& bounds)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(bounds);
    return panel;
}

// A picture button at the top-left of its holder panel.
TGraphicButton* NewButton(QWidget* panel, const char* name, const QString& normal, const QString& over,
                          const QString& down, TNotifyEvent onClick)
{
    auto* button = new TGraphicButton(panel);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(0, 0, panel->width(), panel->height());
    // One TPicture serves all three skins: each SetSkin call copies its content, so a later load
    // leaves earlier skins intact. A missing resource makes LoadFromFile throw out of the window's
    // constructor.
    TPicture picture;
    picture.LoadFromFile(normal);
    button->SetSkinNormal(&picture);
    picture.LoadFromFile(over);
    button->SetSkinOver(&picture);
    picture.LoadFromFile(down);
    button->SetSkinDown(&picture);
    button->SetOnClick(std::move(onClick));
    return button;
}

TGraphicButton* NewLinkButton(QWidget* panel, const char* name, int linkType, TNotifyEvent onClick)
{
    // Link buttons show the same picture normally and under the pointer, e.g. linkType 2 uses
    // link2.png for both and link2_down.png when pressed.
    const QString normal = QStringLiteral(":/launcher/link%1.png").arg(linkType);
    return NewButton(panel, name, normal, normal, QStringLiteral(":/launcher/link%1_down.png").arg(linkType),
                     std::move(onClick));
}

TGraphicButton* NewPlainButton(QWidget* panel, const char* name, const QString& picture, TNotifyEvent onClick)
{
    return NewButton(panel, name, picture, picture, picture, std::move(onClick));
}

ImageControl* NewImage(QWidget* parent, const char* name, const QRect& bounds, const QString& picture)
{
    auto* image = new ImageControl(parent);
    image->setObjectName(QLatin1String(name));
    image->setGeometry(bounds);
    image->SetPicture(QImage(picture));
    return image;
}

}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // Published at once, before any child is created or FormCreate runs.
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tavoren"));
    // Fixed size, so the mask built from the full-size skin stays aligned with the window.
    setFixedSize(ClientWidth, ClientHeight);
    // Where Tahoma is missing, a face of Arial's metrics keeps texts within their controls.
    QFont tahoma;
    tahoma.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    tahoma.setPixelSize(11);
    setFont(tahoma);
    // Fuchsia is the see-through colour: wherever the skin is transparent the
    // window is cut away, so its shape follows the skin.
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(255, 0, 255));
    setPalette(background);
    setAutoFillBackground(true);

    // Created in stacking order: each control lies above the ones before it.
    Image1 = NewImage(this, "Image1", {0, 0, ClientWidth, ClientHeight}, QStringLiteral(":/launcher/skin.png"));

    Label1 = new QLabel(QStringLiteral("v17.05.22.01"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(1014, 602, 66, 13);
    Label1->setStyleSheet(QStringLiteral("QLabel { color: grey; background-color: aqua; }"));

    Image2 = NewImage(this, "Image2", {600, 573, 339, 37}, QStringLiteral(":/launcher/notice.png"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(128, 587, 329, 21);
    // Default address for the manual field; Button1 navigates to whatever the field holds.
    Edit1->setText(QStringLiteral("client://loadgame|http://%1/playgame_1.html?server=1")
                       .arg(QLatin1String(BuildSettings::GameHost)));

    Button1 = new QPushButton(QStringLiteral("GO"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(471, 585, 75, 25);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    Panel1 = NewPanel(this, "Panel1", {490, 204, 128, 35});
    GraphicButton0 = NewLinkButton(Panel1, "GraphicButton0", 1, [this](QObject* s) { GraphicButton0Click(s); });
    Panel2 = NewPanel(this, "Panel2", {620, 204, 128, 35});
    GraphicButton2 = NewLinkButton(Panel2, "GraphicButton2", 2, [this](QObject* s) { GraphicButton2Click(s); });
    Panel3 = NewPanel(this, "Panel3", {750, 204, 128, 35});
    GraphicButton3 = NewLinkButton(Panel3, "GraphicButton3", 3, [this](QObject* s) { GraphicButton3Click(s); });
    Panel4 = NewPanel(this, "Panel4", {880, 204, 128, 36});
    GraphicButton4 = NewLinkButton(Panel4, "GraphicButton4", 4, [this](QObject* s) { GraphicButton4Click(s); });
    // Panel4 is one pixel taller than its siblings, so NewLinkButton sized the button to 36; it is
    // set back to 35 to match the others.
    GraphicButton4->setGeometry(0, 0, 128, 35);
    Panel5 = NewPanel(this, "Panel5", {1064, 143, 31, 33});
    GraphicButton5 = NewPlainButton(Panel5, "GraphicButton5", QStringLiteral(":/launcher/close.png"),
                                    [this](QObject* s) { GraphicButton5Click(s); });

    // The browser lies above the four link buttons and covers them.
    Panel6 = NewPanel(this, "Panel6", {486, 195, 605, 365});
    WebBrowser1 = new WebBrowser(Panel6);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(0, 0, 605, 365);
    WebBrowser1->setFocusPolicy(Qt::ClickFocus);
    // Every completed navigation, including the blank ones, goes through the portal rules in
    // WebBrowser1NavigateComplete2.
    connect(WebBrowser1, &WebBrowser::NavigateComplete2, this, &TForm1::WebBrowser1NavigateComplete2);

    Panel7 = NewPanel(this, "Panel7", {1020, 143, 31, 33});
    GraphicButton1 = NewPlainButton(Panel7, "GraphicButton1", QStringLiteral(":/launcher/minimize.png"),
                                    [this](QObject* s) { GraphicButton1Click(s); });
    Panel8 = NewPanel(this, "Panel8", {1002, 570, 88, 21});
    // Given no click handler, so only its pointer pictures react.
    GraphicButton6 = NewPlainButton(Panel8, "GraphicButton6", QStringLiteral(":/launcher/clearcache.png"), {});

    // These handlers run on the server's threads, not the GUI thread; Execute reaches the window
    // only through a queued call.
    IdTCPServer0 = std::make_unique<TcpServer>(TcpServer::Events{
        .onDisconnect = [this](TcpConnection& c) { IdTCPServer0Disconnect(c); },
        .onExecute = [this](TcpConnection& c) { IdTCPServer0Execute(c); },
        .onException = [this](TcpConnection& c, const std::exception& e) { IdTCPServer0Exception(c, e); },
        .onListenException = [this](const std::string& m) { IdTCPServer0ListenException(m); },
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1Timer stops both the server and the timer, so the command server runs for one minute
    // after start and the timer fires once.
    Timer1->setInterval(60000);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();

    // Built from Image1's picture, so Image1 must have loaded the skin before this line.
    setMask(QBitmap::fromImage(Image1->Picture().createAlphaMask()));
    // Centres on the window's screen, e.g. on a 1920x1080 screen the centres are (959, 539) and
    // (563, 310), so the top-left lands at (396, 229).
    if (QScreen* screen = this->screen())
        move(screen->geometry().center() - rect().center());

    // The flag is raised before FormCreate, whose first navigation is to about:blank, so that
    // page's completion is judged as the first blank.
    ChannelId = BuildSettings::ChannelId;
    FirstBlankPending = true;
    FormCreate();
}

TForm1::~TForm1()
{
    // Its connection threads call into this window; they end first.
    IdTCPServer0.reset();
}

void TForm1::FormCreate()
{
    // Starts on a blank page; LoadPortalPage may replace it at once.
    WebBrowser1->Navigate(QStringLiteral("about:blank"));
    // Hidden by default; LoadPortalPage shows them again when ChannelId is zero.
    Edit1->hide();
    Button1->hide();
    LoadPortalPage();
    // The server starts after the page is requested; a failed start leaves Edit1's text as it was.
    StartCommandServer();
}

void TForm1::LoadPortalPage()
{
    if (ChannelId == 0) {
        WebBrowser1->Navigate(QStringLiteral("about:blank"));
        Edit1->show();
        Button1->show();
        return;
    }
    // Reseeds std::rand from the clock on every load, before the version is drawn.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const int ver = PortalRules::DrawVer();
    WebBrowser1->Navigate(QString::fromStdString(PortalRules::LandingAddress(ConfiguredHosts(), ChannelId, ver)));
}

void TForm1::ExecScript(const QString& script)
{
    WebBrowser1->ExecScript(script);
}

void TForm1::StartCommandServer()
{
    // Edit1's text changes only when StartOnLoopback reports success.
    if (command::StartOnLoopback(*IdTCPServer0, LauncherServerPort))
        Edit1->setText(QStringLiteral("TCPServer Start："));
}

void TForm1::StopCommandServer()
{
    try {
        // Already inactive, e.g. after the timer fired before a hand-off: nothing to do.
        if (!IdTCPServer0->Active())
            return;
        // Connections are dropped before the listener is deactivated.
        command::DropConnections(*IdTCPServer0);
        IdTCPServer0->SetActive(false);
    } catch (...) {
        // The launcher is on its way out of the picture; nothing to report.
    }
}

void TForm1::IdTCPServer0Disconnect(TcpConnection&)
{
    command::WriteTimeLine("TCP Disconnected：");
}

void TForm1::IdTCPServer0Exception(TcpConnection&, const std::exception& error)
{
    command::WriteErrorLine("TCPServer异常：", error.what());
}

void TForm1::IdTCPServer0ListenException(const std::string& message)
{
    command::WriteErrorLine("TCPServer侦听异常：", message);
}

void TForm1::IdTCPServer0Execute(TcpConnection& connection)
{
    // Runs on a connection thread; the Launcher role offers only navigation, and the balloon
    // callback is left empty.
    command::ExecuteRequest(*IdTCPServer0, connection, command::ServerRole::Launcher, {
        .navigate = [this](const std::u16string& address) {
            // Carried out on the GUI thread, in the order the requests came.
            QMetaObject::invokeMethod(this, [this, target = QString::fromStdU16String(address)] {
                WebBrowser1->Navigate(target);
            }, Qt::QueuedConnection);
        },
        .showBalloon = {},
    });
}

void TForm1::OpenPortalLink(int linkType)
{
    // A fresh version is drawn for each click, without the reseed LoadPortalPage does.
    const int ver = PortalRules::DrawVer();
    // Opened outside the launcher, by the desktop's handler for the address.
    DesktopLinks::Open(QString::fromStdString(PortalRules::LinkAddress(ConfiguredHosts(), ChannelId, linkType, ver)));
}

// GraphicButton0 opens link type 1; GraphicButton2 to GraphicButton4 open the types that match
// their numbers.
void TForm1::GraphicButton0Click(QObject*)
{
    OpenPortalLink(1);
}

void TForm1::GraphicButton2Click(QObject*)
{
    OpenPortalLink(2);
}

void TForm1::GraphicButton3Click(QObject*)
{
    OpenPortalLink(3);
}

void TForm1::GraphicButton4Click(QObject*)
{
    OpenPortalLink(4);
}

void TForm1::GraphicButton1Click(QObject*)
{
    showMinimized();
}

void TForm1::GraphicButton5Click(QObject*)
{
    // Stops the timer and the server before closing; the close then quits the application through
    // closeEvent.
    if (Timer1->isActive())
        Timer1->stop();
    StopCommandServer();
    close();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The launcher is the main window: closing it ends the program.
    event->accept();
    QCoreApplication::quit();
}

void TForm1::Timer1Timer()
{
    StopCommandServer();
    Timer1->stop();
}

void TForm1::Button1Click()
{
    // The typed address skips the rules on the way out, but its completion is still judged in
    // WebBrowser1NavigateComplete2.
    WebBrowser1->Navigate(Edit1->text());
}

void TForm1::WebBrowser1NavigateComplete2(const QString& address)
{
    // The rules work on ANSI bytes, so the address is encoded before judging and the game address
    // decoded after.
    const std::string ansi = TextCodec::EncodeAnsi(address.toStdU16String());
    const auto verdict = PortalRules::JudgeNavigation(ansi, FirstBlankPending, ConfiguredHosts());
    using Kind = PortalRules::NavigationVerdict::Kind;
    // This branch returns early, so Edit1 keeps its previous text for the styled blank page.
    if (verdict.kind == Kind::StyleFirstBlank) {
        for (std::string_view script : PortalRules::FirstBlankScripts)
            ExecScript(QString::fromUtf8(script.data(), static_cast<qsizetype>(script.size())));
        FirstBlankPending = false;
        return;
    }
    if (verdict.kind == Kind::HandOff)
        HandOff(QString::fromStdU16String(TextCodec::DecodeAnsi(verdict.gameAddress)));
    // Also reached after a hand-off, when the launcher is already hidden.
    Edit1->setText(WebBrowser1->LocationURL());
}

void TForm1::HandOff(const QString& gameAddress)
{
    // Requires Form2 to exist; the launcher's server stops before Form2 starts its own in
    // OpenGame.
    StopCommandServer();
    WebBrowser1->Navigate(QStringLiteral("about:blank"));
    WebBrowser1->Stop();
    hide();
    Form2->show();
    Form2->OpenGame(gameAddress);
}
