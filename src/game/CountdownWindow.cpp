/*
 * Builds a fixed-size, frameless, always-on-top tool window with a pure blue background and its
 * pictures, labels and close button stacked on it. Each time the window is shown and after every
 * tick of its one-second timer, updateShape renders it and masks away every blue pixel. Only the
 * pictures and text then stay visible and clickable. The close button and the end of the countdown
 * both emit programEndRequested.
 */
#include "game/CountdownWindow.h"

#include "widgets/ImageView.h"
#include "widgets/SkinParts.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace {

// Every pixel of exactly this blue is see-through and lets clicks through.
const QColor SeeThrough(0, 0, 255);
// The text colour; unlike the blue, it stays inside the cut shape.
const QColor Lime(0, 255, 0);

QLabel* newLabel(QWidget* parent, const char* name, const QRect& bounds, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(bounds);
    // Where Tahoma is missing, a face of its metrics. Smoothed edges would
    // blend with the see-through blue and leave a blue fringe.
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPixelSize(13);
    font.setStyleStrategy(QFont::NoAntialias);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Lime);
    label->setPalette(palette);
    return label;
}

}

CountdownWindow::CountdownWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    using SkinParts::newImage;

    setObjectName(QStringLiteral("countdownWindow"));
    setWindowTitle(QStringLiteral("Tavoren"));
    setFixedSize(350, 133);
    QPalette blue = palette();
    blue.setColor(QPalette::Window, SeeThrough);
    setPalette(blue);
    // Filling the background puts the blue under the parts, so that render in updateShape sees it.
    setAutoFillBackground(true);

    // Created in stacking order: each part lies above the ones before it.
    m_plaque = newImage(this, "plaque", {32, 32, 281, 73}, QStringLiteral(":/countdown/plaque.png"));
    m_topLeftOrnament = newImage(this, "topLeftOrnament", {6, 8, 73, 57},
                                 QStringLiteral(":/countdown/ornament_top_left.png"));
    m_topRightOrnament = newImage(this, "topRightOrnament", {293, 9, 51, 57},
                                  QStringLiteral(":/countdown/ornament_top_right.png"));
    m_bottomRightOrnament = newImage(this, "bottomRightOrnament", {271, 78, 66, 41},
                                     QStringLiteral(":/countdown/ornament_bottom_right.png"));
    m_bottomLeftOrnament = newImage(this, "bottomLeftOrnament", {6, 62, 73, 57},
                                    QStringLiteral(":/countdown/ornament_bottom_left.png"));
    m_messageLabel = newLabel(this, "messageLabel", {141, 78, 120, 16}, QStringLiteral("秒之后自动关闭。"));
    m_countLabel = newLabel(this, "countLabel", {128, 77, 7, 16}, QStringLiteral("5"));
    m_closePanel = SkinParts::newPanel(this, "closePanel", {20, 20, 34, 34});
    m_closeButton = SkinParts::newButton(m_closePanel, "closeButton", {0, 0, 35, 34},
                                         SkinParts::picturesOf(QStringLiteral(":/countdown/close")),
                                         [this](QObject*) { emit programEndRequested(); });

    m_countdownTimer = new QTimer(this);
    m_countdownTimer->setObjectName(QStringLiteral("countdownTimer"));
    m_countdownTimer->setInterval(1000);
    connect(m_countdownTimer, &QTimer::timeout, this, &CountdownWindow::onCountdownTick);

    // Without a primary screen the window keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().topLeft());
}

void CountdownWindow::showEvent(QShowEvent*)
{
    updateShape();
    // start also restarts a timer that is already running, so each show begins a fresh second.
    m_countdownTimer->start();
}

void CountdownWindow::onCountdownTick()
{
    // A tick that finds the count at 0 or below asks for the end instead of updating; from 7 the
    // label shows 7 down to 1, and the eighth tick asks.
    if (m_nextCount <= 0) {
        emit programEndRequested();
        return;
    }
    m_countLabel->setText(QString::number(m_nextCount));
    --m_nextCount;
    // The new digit changes which pixels are not blue, so the mask is cut again.
    updateShape();
}

void CountdownWindow::updateShape()
{
    // Drawn at the screen's density, so that the shape is cut from what the screen shows.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels; setDevicePixelRatio lets render paint in widget coordinates.
    QImage shape(size() * ratio, QImage::Format_ARGB32);
    shape.setDevicePixelRatio(ratio);
    // IgnoreMask renders the whole window, including the parts that the previous mask cut away.
    render(&shape, {}, QRegion(rect()), DrawWindowBackground | DrawChildren | IgnoreMask);
    const QRgb seeThrough = SeeThrough.rgb();
    for (int y = 0; y < shape.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shape.scanLine(y));
        for (int x = 0; x < shape.width(); ++x)
            if (line[x] == seeThrough)
                line[x] = qRgba(0, 0, 0, 0);
    }
    setMask(SkinParts::shapeOf(shape));
}
