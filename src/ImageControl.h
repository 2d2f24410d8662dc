#pragma once

#include <QImage>
#include <QWidget>

// A picture on its parent's surface; transparent pixels let the parent show.
class ImageControl final : public QWidget {
public:
    explicit ImageControl(QWidget* parent = nullptr);

    void SetPicture(const QImage& picture);
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
