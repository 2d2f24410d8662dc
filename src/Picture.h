#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// A picture held by a control: one image (PNG, with or without alpha) that
// tells whoever listens when its content changes.
class TPicture final : public QObject {
    Q_OBJECT

public:
    explicit TPicture(QObject* parent = nullptr);

    const QImage& Graphic() const { return graphic_; }
    void SetGraphic(const QImage& graphic);

    // Both 0 while the picture is empty.
    int Width() const { return graphic_.width(); }
    int Height() const { return graphic_.height(); }
    bool Empty() const { return graphic_.isNull(); }

    // Copies the content; the source keeps its own.
    void Assign(const TPicture& source);

    // Accepts Qt resource paths (":/...") as well as files. Throws
    // std::runtime_error when the file cannot be read as an image, leaving
    // the content as it was.
    void LoadFromFile(const QString& fileName);

signals:
    void Changed(QObject* sender);

private:
    QImage graphic_;
};
