#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// A picture held by a control: one image (PNG, with or without alpha) that
// tells whoever listens when its content changes. The image may be denser than
// the screen's device-independent pixels (its device pixel ratio above 1); the
// picture's size is in device-independent pixels all the same.
class Picture final : public QObject {
    Q_OBJECT

public:
    explicit Picture(QObject* parent = nullptr);

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);

    // In device-independent pixels; both 0 while the picture is empty.
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    bool isEmpty() const { return m_image.isNull(); }

    // Copies the content; the source keeps its own.
    void assign(const Picture& source);

    // Accepts Qt resource paths (":/...") as well as files. For a device pixel
    // ratio above 1 it reads "<name>@2x.<suffix>" instead where that file
    // exists: the same picture drawn at twice the density, which keeps its size
    // and is sharp where the screen is dense; otherwise the 2x file is never
    // read. Throws std::runtime_error when the file cannot be read as an image,
    // leaving the content as it was.
    void loadFromFile(const QString& fileName, qreal devicePixelRatio = 1);
    // The file loadFromFile reads for the name at that ratio.
    static QString fileFor(const QString& fileName, qreal devicePixelRatio);

signals:
    void changed(QObject* sender);

private:
    QSize size() const { return m_image.deviceIndependentSize().toSize(); }

    QImage m_image;
};
