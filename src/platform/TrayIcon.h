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
    enum class BalloonFlags { bfNone = 0, bfInfo = 1, bfWarning = 2, bfError = 3 };

    // The shell shows at most this much of a balloon.
    static constexpr int MaxTitleLength = 63;
    static constexpr int MaxHintLength = 255;

    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    bool Visible() const;
    void SetVisible(bool visible);

    QString BalloonTitle() const { return m_title; }
    void SetBalloonTitle(const QString& title);
    QString BalloonHint() const { return m_hint; }
    void SetBalloonHint(const QString& hint);
    BalloonFlags Flags() const { return m_flags; }
    void SetBalloonFlags(BalloonFlags flags);
    int BalloonTimeout() const { return m_timeout; }

    // Shows the balloon with the title, text and icon kind as they stand;
    // they are shown as plain text, never as markup.
    void ShowBalloonHint();

signals:
    void DblClick();
    // A balloon was handed to the desktop; tests watch this.
    void BalloonShown(const QString& title, const QString& hint, TrayIcon::BalloonFlags flags);

private:
    QSystemTrayIcon* m_icon;
    QString m_title;
    QString m_hint;
    BalloonFlags m_flags = BalloonFlags::bfNone;
    int m_timeout = 10000;
};
