#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// A picture held by a control: one image (PNG, with or without alpha) that
// tells whoever listens when its content changes.
class Picture final : public QObject {
    Q_OBJECT

public:
    explicit Picture(QObject* parent = nullptr);

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);

    // Both 0 while the picture is empty.
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    bool isEmpty() const { return m_image.isNull(); }

    // Copies the content; the source keeps its own.
    void assign(const Picture& source);

    // Accepts Qt resource paths (":/...") as well as files. Throws
    // std::runtime_error when the file cannot be read as an image, leaving
    // the content as it was.
    void loadFromFile(const QString& fileName);

signals:
    void changed(QObject* sender);

private:
    QImage m_image;
};
