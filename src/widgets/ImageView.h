#pragma once

#include <QImage>
#include <QWidget>

// A picture on its parent's surface; transparent pixels let the parent show.
class ImageView final : public QWidget {
public:
    explicit ImageView(QWidget* parent = nullptr);

    void setImage(const QImage& picture);
    const QImage& image() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};
