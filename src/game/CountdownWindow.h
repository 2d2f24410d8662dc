#pragma once

#include <QWidget>

#include <cstdint>

class ImageView;
class PictureButton;
class QLabel;
class QTimer;

// Says that the program closes in a few seconds, counts them down and then
// asks for the end. It floats over the desktop in the top-left corner: only
// its pictures and text show, and clicks pass through everything else.
class CountdownWindow final : public QWidget {
    Q_OBJECT
public:
    explicit CountdownWindow(QWidget* parent = nullptr);

    // The number the countdown shows next.
    std::int32_t nextCount() const { return m_nextCount; }

signals:
    // The countdown ran out, or the player closed the window.
    void programEndRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void onCountdownTick();
    // Cuts the window to what is not its see-through blue.
    void updateShape();

    ImageView* m_plaque;
    ImageView* m_topLeftOrnament;
    ImageView* m_topRightOrnament;
    ImageView* m_bottomRightOrnament;
    ImageView* m_bottomLeftOrnament;
    QLabel* m_messageLabel;
    QLabel* m_countLabel;
    QWidget* m_closePanel;
    PictureButton* m_closeButton;
    QTimer* m_countdownTimer;

    std::int32_t m_nextCount = 7;
};
