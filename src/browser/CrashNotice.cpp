/*
 * Builds the notice that takes a browser's place when its page has died: a centred, wrapping
 * message above a reload button, in the skins' colours, whose click is passed on as
 * reloadRequested.
 */
#include "browser/CrashNotice.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CrashNotice::CrashNotice(QWidget* parent)
    : QWidget(parent)
{
    // The style sheet's #crashNotice rule finds the widget by this name, and WA_StyledBackground
    // lets a plain QWidget paint that background at all.
    setObjectName(QStringLiteral("crashNotice"));
    setAttribute(Qt::WA_StyledBackground);
    // The skins' gold on black.
    setStyleSheet(QStringLiteral(
        "#crashNotice { background-color: #0e0b08; }"
        "QLabel { color: #d9ac5a; font-family: 'WenQuanYi Micro Hei'; font-size: 15px; }"
        "QPushButton { color: #fae6aa; background-color: #24180c; border: 1px solid #d9ac5a;"
        " border-radius: 3px; padding: 6px 22px; font-family: 'WenQuanYi Micro Hei'; font-size: 14px; }"
        "QPushButton:hover { background-color: #4c361e; }"
        "QPushButton:pressed { background-color: #7c5524; }"));

    auto* message = new QLabel(QStringLiteral("页面意外停止运行，自动重新载入后再次停止。"), this);
    message->setObjectName(QStringLiteral("crashMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    auto* reloadButton = new QPushButton(QStringLiteral("重新载入"), this);
    reloadButton->setObjectName(QStringLiteral("reloadButton"));
    reloadButton->setCursor(Qt::PointingHandCursor);
    // The click is forwarded as the widget's own signal; whoever owns the notice decides what
    // reloading does.
    connect(reloadButton, &QPushButton::clicked, this, &CrashNotice::reloadRequested);

    // The stretches above and below keep the message and button together in the vertical middle,
    // however tall the browser's area is.
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(message);
    layout->addSpacing(16);
    layout->addWidget(reloadButton, 0, Qt::AlignHCenter);
    layout->addStretch();
}
