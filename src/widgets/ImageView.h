#pragma once

#include <QImage>
#include <QWidget>

// A picture on its parent's surface; transparent pixels let the parent show.
// It shows the picture at its own size from the top-left corner, or stretched
// over the whole view.
class ImageView final : public QWidget {
public:
    explicit ImageView(QWidget* parent = nullptr);

    void setImage(const QImage& picture);
    const QImage& image() const { return m_picture; }
    void setStretched(bool stretched);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    bool m_stretched = false;
};
