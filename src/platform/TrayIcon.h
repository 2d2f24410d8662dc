#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;

// The game window's notification-area icon. The balloon's title, text and
// icon kind are kept here as last set, so a later balloon that sets only
// title and text shows the icon kind chosen before.
class TrayIcon final : public QObject {
    Q_OBJECT
public:
    enum class BalloonIcon { NoIcon = 0, Information = 1, Warning = 2, Critical = 3 };

    // The shell shows at most this much of a balloon.
    static constexpr int MaxTitleLength = 63;
    static constexpr int MaxTextLength = 255;

    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    bool isVisible() const;
    void setVisible(bool visible);

    QString balloonTitle() const { return m_title; }
    void setBalloonTitle(const QString& title);
    QString balloonText() const { return m_text; }
    void setBalloonText(const QString& text);
    BalloonIcon balloonIcon() const { return m_balloonIcon; }
    void setBalloonIcon(BalloonIcon icon);
    int balloonTimeout() const { return m_timeout; }

    // Shows the balloon with the title, text and icon kind as they stand;
    // they are shown as plain text, never as markup.
    void showBalloon();

signals:
    void doubleClicked();
    // A balloon was handed to the desktop; tests watch this.
    void balloonShown(const QString& title, const QString& text, TrayIcon::BalloonIcon icon);

private:
    QSystemTrayIcon* m_systemIcon;
    const bool m_statusNotifier;
    QString m_title;
    QString m_text;
    BalloonIcon m_balloonIcon = BalloonIcon::NoIcon;
    int m_timeout = 10000;
};
