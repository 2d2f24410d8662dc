#include "game/GameWindow.h"

#include "browser/WebBrowser.h"
#include "game/GameInputFilter.h"
#include "command/CommandServer.h"
#include "platform/MessageBox.h"
#include "platform/TrayIcon.h"
#include "rules/HitTest.h"
#include "rules/SizeModeRules.h"
#include "widgets/ImageView.h"
#include "widgets/SkinParts.h"
#include "widgets/WindowFrameHandler.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int Frame = 2;
constexpr int TitleBarHeight = 45;
constexpr int ButtonStripWidth = 422;
constexpr int TitleHeight = 23;
// The browser overhangs its panel by 2 pixels on the left and top and 4 on
// the right and bottom, where the panel clips it.
constexpr int BrowserOffset = -2;
constexpr int BrowserOverhang = 6;
// Seven spaces hold the title's place until the first page has one.
constexpr char16_t NoTitleYet[] = u"       ";

const QColor Purple(0x80, 0x00, 0x80);
// The grey of button shadows.
const QColor TitleColour(0xa0, 0xa0, 0xa0);

QFont titleFont()
{
    // The light YaHei face is not on Linux desktops; WenQuanYi Micro Hei is
    // the nearest CJK sans that is.
    QFont font;
    font.setFamilies({QStringLiteral("Microsoft YaHei UI Light"), QStringLiteral("Microsoft YaHei UI"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(17);
    font.setBold(true);
    return font;
}

}

GameWindow::GameWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("gameWindow"));
    setWindowTitle(QStringLiteral("Tavoren"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    createTitleBar();
    m_browserPanel = SkinParts::newPanel(this, "browserPanel", {}, Purple);
    m_browser = new WebBrowser(m_browserPanel);
    m_browser->setObjectName(QStringLiteral("browser"));
    connect(m_browser, &WebBrowser::documentLoaded, this, &GameWindow::onDocumentLoaded);
    m_browser->setFullScreenAllowed(true);
    connect(m_browser, &WebBrowser::fullScreenChanged, this, &GameWindow::onPageFullScreen);

    m_trayIcon = new TrayIcon(this);
    m_trayIcon->setObjectName(QStringLiteral("trayIcon"));
    connect(m_trayIcon, &TrayIcon::doubleClicked, this, &GameWindow::restoreFromTray);

    m_inputFilter = new GameInputFilter(this, m_browser);
    // Only the 2-pixel frame around the title bar and the page is the
    // window's own surface: its edges resize the window, its top row moves it.
    auto* frame = new WindowFrameHandler(this, [this](const QPoint& at, const HitTest::WindowFrame& window) {
        return HitTest::gameArea(at.x(), at.y(), window, m_fullSize);
    });
    frame->addSurface(this);

    m_closeTickTimer = new QTimer(this);
    m_closeTickTimer->setObjectName(QStringLiteral("closeTickTimer"));
    m_closeTickTimer->setInterval(500);
    connect(m_closeTickTimer, &QTimer::timeout, this, &GameWindow::onCloseTick);

    m_commandServer = std::make_unique<command::CommandServer>(
        command::CommandServer::Settings{
            .role = command::ServerRole::Game,
            .firstPort = 10803,
            .maxConnections = 1,
            .connectedLine = "TCP连接成功：",
            .disconnectedLine = "TCP断开连接：",
        },
        command::WindowCommands{
            .showBalloon = [this](const command::Balloon& balloon) {
                // Carried out on the GUI thread, in the order the requests came.
                QMetaObject::invokeMethod(this, [this, balloon] {
                    showBalloon(QString::fromStdU16String(balloon.title), QString::fromStdU16String(balloon.text),
                                balloon.kind);
                }, Qt::QueuedConnection);
            },
        });

    // Measured once: the sizes stay those of the desktop the game started on.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_workArea = screen->availableGeometry();
    m_fullSize = false;
    resize(SizeModeRules::scaled(m_workArea.width()), SizeModeRules::scaled(m_workArea.height()));
    move(SizeModeRules::centredStart(m_workArea.left(), m_workArea.width(), width()),
         SizeModeRules::centredStart(m_workArea.top(), m_workArea.height(), height()));
}

GameWindow::~GameWindow()
{
    // Its connection threads call into this window; they end first.
    m_commandServer.reset();
}

void GameWindow::createTitleBar()
{
    using SkinParts::newButton;
    using SkinParts::newImage;
    using SkinParts::picturesOf;

    // Created in stacking order: each part lies above the ones before it.
    m_titleBar = SkinParts::newPanel(this, "titleBar", {}, Qt::black);
    m_titleBackground = newImage(m_titleBar, "titleBackground", {}, QStringLiteral(":/game/title_background.png"));
    m_titleBackground->setStretched(true);

    m_titleLabel = new QLabel(m_titleBar);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setFont(titleFont());
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::Window, Qt::white);
    titlePalette.setColor(QPalette::WindowText, TitleColour);
    m_titleLabel->setPalette(titlePalette);
    m_titleLabel->setAutoFillBackground(true);
    m_titleLabel->move(383, 9);
    setTitle(QString::fromUtf16(NoTitleYet));

    m_logo = newImage(m_titleBar, "logo", {0, 0, 110, 45}, QStringLiteral(":/game/logo.png"));
    m_badge = newImage(m_titleBar, "badge", {74, 2, 101, 45}, QStringLiteral(":/game/badge.png"));

    m_buttonStrip = SkinParts::newPanel(m_titleBar, "buttonStrip", {}, Qt::black);
    m_buttonStripBackground = newImage(m_buttonStrip, "buttonStripBackground", {0, 0, ButtonStripWidth, TitleBarHeight},
                                       QStringLiteral(":/game/button_strip.png"));
    m_closeButton = newButton(m_buttonStrip, "closeButton", {358, 2, 57, 24}, picturesOf(QStringLiteral(":/game/close")),
                              [this](QObject*) { confirmAndCloseGame(); });
    m_sizeButton = newButton(m_buttonStrip, "sizeButton", {329, 2, 29, 24}, picturesOf(QStringLiteral(":/game/size")),
                             [this](QObject*) { applySizeMode(static_cast<int>(SizeModeRules::SizeMode::Toggle)); });
    m_minimizeButton = newButton(m_buttonStrip, "minimizeButton", {300, 2, 29, 24},
                                 picturesOf(QStringLiteral(":/game/minimize")), [this](QObject*) { showMinimized(); });
    m_hideButton = newButton(m_buttonStrip, "hideButton", {170, 18, 81, 24}, picturesOf(QStringLiteral(":/game/hide")),
                             [this](QObject*) { hideToTray(); });
    m_refreshButton = newButton(m_buttonStrip, "refreshButton", {85, 18, 81, 24},
                                picturesOf(QStringLiteral(":/game/refresh")), [this](QObject*) { m_browser->refresh(); });
    m_backButton = newButton(m_buttonStrip, "backButton", {0, 18, 81, 24}, picturesOf(QStringLiteral(":/game/back")),
                             [this](QObject*) { returnToLauncher(); });

    // The title bar's own surfaces move the window, except in full size, and
    // a double click on them toggles its size; the logo, the badge and the
    // buttons do neither.
    auto* titleMove = new WindowFrameHandler(this, [this](const QPoint&, const HitTest::WindowFrame&) {
        return m_fullSize ? HitTest::Area::None : HitTest::Area::Caption;
    });
    for (QWidget* handle : {static_cast<QWidget*>(m_titleBackground), static_cast<QWidget*>(m_buttonStripBackground),
                            static_cast<QWidget*>(m_titleLabel)}) {
        titleMove->addSurface(handle);
        handle->installEventFilter(this);
    }
}

void GameWindow::prepareGamePage()
{
    if (!m_gameLoaded)
        m_browser->navigate(QStringLiteral("about:blank"));
}

void GameWindow::openGame(const QString& gameAddress)
{
    m_browser->navigate(gameAddress);
    m_gameLoaded = true;
    const bool wantsFullSize = gameAddress.contains(QLatin1String("windowsize=max"), Qt::CaseSensitive);
    applySizeMode(static_cast<int>(wantsFullSize ? SizeModeRules::SizeMode::Full : SizeModeRules::SizeMode::Normal));
    m_trayIcon->setVisible(true);
    startCommandServer();
}

std::uint16_t GameWindow::serverPort() const
{
    return m_commandServer->port();
}

void GameWindow::refreshGame()
{
    if (!m_browser->location().contains(QLatin1String("about:blank")))
        m_browser->refresh();
}

// Width, height, left and top are each set on their own, in that order, and
// the centring uses the size the window has actually taken.
void GameWindow::applySizeMode(std::int32_t mode)
{
    using SizeModeRules::Target;
    switch (SizeModeRules::targetOf(mode, m_fullSize)) {
    case Target::Normal:
        m_fullSize = false;
        resize(SizeModeRules::scaled(m_workArea.width()), height());
        resize(width(), SizeModeRules::scaled(m_workArea.height()));
        move(SizeModeRules::centredStart(m_workArea.left(), m_workArea.width(), width()), y());
        move(x(), SizeModeRules::centredStart(m_workArea.top(), m_workArea.height(), height()));
        break;
    case Target::Full:
        m_fullSize = true;
        resize(m_workArea.width(), height());
        resize(width(), m_workArea.height());
        move(m_workArea.left(), y());
        move(x(), m_workArea.top());
        break;
    case Target::Unchanged:
        break;
    }
    fitBrowser();
}

void GameWindow::hideToTray()
{
    if (!isVisible())
        return;
    hide();
    m_trayIcon->setBalloonTitle(QStringLiteral("游戏已经最小化"));
    m_trayIcon->setBalloonText(QStringLiteral("恢复请双击右下角游戏图标。"));
    m_trayIcon->showBalloon();
}

void GameWindow::restoreFromTray()
{
    if (!isVisible())
        show();
    if (windowState() & Qt::WindowMinimized)
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    raise();
    activateWindow();
}

void GameWindow::announceDownload(const QString& path)
{
    // The icon kind stays as the page last set it.
    showBalloon(QStringLiteral("下载完成"), QStringLiteral("已保存到 %1").arg(path), -1);
}

void GameWindow::resizeEvent(QResizeEvent*)
{
    layOut();
}

void GameWindow::layOut()
{
    if (m_pageFullScreen) {
        m_browserPanel->setGeometry(rect());
        m_browser->setGeometry(m_browserPanel->rect());
        return;
    }
    const int inner = width() - 2 * Frame;
    m_titleBar->setGeometry(Frame, Frame, inner, TitleBarHeight);
    m_titleBackground->setGeometry(0, 0, std::max(0, inner - ButtonStripWidth), TitleBarHeight);
    m_buttonStrip->setGeometry(inner - ButtonStripWidth, 0, ButtonStripWidth, TitleBarHeight);
    m_browserPanel->setGeometry(Frame, Frame + TitleBarHeight, inner, std::max(0, height() - 2 * Frame - TitleBarHeight));
    fitBrowser();
}

void GameWindow::fitBrowser()
{
    m_browser->setGeometry(BrowserOffset, BrowserOffset, m_browserPanel->width() + BrowserOverhang,
                           m_browserPanel->height() + BrowserOverhang);
}

void GameWindow::setTitle(const QString& title)
{
    // The label is as wide as its text; the button strip covers what reaches it.
    m_titleLabel->setText(title);
    m_titleLabel->resize(m_titleLabel->sizeHint().width(), TitleHeight);
}

bool GameWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        applySizeMode(static_cast<int>(SizeModeRules::SizeMode::Toggle));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GameWindow::onDocumentLoaded()
{
    if (!m_gameLoaded)
        return;
    m_browser->setVisible(true);
    m_browser->setFocus();
    m_browser->clearBodyBorderWidth();
    setTitle(m_browser->title());
}

// The page's full screen covers the screen the window is on; coming back
// restores the size mode the window had.
void GameWindow::onPageFullScreen(bool fullScreen)
{
    m_pageFullScreen = fullScreen;
    m_titleBar->setVisible(!fullScreen);
    if (fullScreen) {
        showFullScreen();
    } else {
        showNormal();
        applySizeMode(static_cast<int>(m_fullSize ? SizeModeRules::SizeMode::Full : SizeModeRules::SizeMode::Normal));
    }
    layOut();
}

void GameWindow::returnToLauncher()
{
    m_browser->navigate(QStringLiteral("about:blank"));
    hide();
    m_trayIcon->setVisible(false);
    // The game's memory goes back to the system while the player is in the portal.
    m_browser->releasePage();
    emit launcherRequested();
}

// The window manager's close asks the same question as the close button, so
// the game is never left running unseen. A close the program itself asks for
// (the application quitting) just hides the window.
void GameWindow::closeEvent(QCloseEvent* event)
{
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    event->ignore();
    confirmAndCloseGame();
}

void GameWindow::confirmAndCloseGame()
{
    if (!MessageBox::askYesNo(this, QStringLiteral("亲，确定要退出游戏吗？"), QStringLiteral("呜呜呜。。。")))
        return;
    m_browser->stop();
    hide();
    m_closeTicksLeft = 2;
    try {
        m_browser->navigate(QStringLiteral("about:blank"));
        m_trayIcon->setVisible(false);
        m_closeTickTimer->start();
        stopCommandServer();
    } catch (...) {
        // The rest is done again without the timer; an error here is reported
        // and leaves the countdown, if its timer runs, to end the program.
        m_browser->navigate(QStringLiteral("about:blank"));
        m_trayIcon->setVisible(false);
        stopCommandServer();
    }
    emit programEndRequested();
}

void GameWindow::onCloseTick()
{
    --m_closeTicksLeft;
    if (m_closeTicksLeft == 0) {
        m_closeTickTimer->stop();
        emit countdownRequested();
    }
}

void GameWindow::startCommandServer()
{
    m_commandServer->start();
}

void GameWindow::stopCommandServer()
{
    m_commandServer->stop();
}

// The icon kind outside 0..3 keeps the one shown last.
void GameWindow::showBalloon(const QString& title, const QString& text, int icon)
{
    m_trayIcon->setBalloonTitle(title);
    m_trayIcon->setBalloonText(text);
    if (icon >= 0 && icon <= 3)
        m_trayIcon->setBalloonIcon(static_cast<TrayIcon::BalloonIcon>(icon));
    m_trayIcon->showBalloon();
}
