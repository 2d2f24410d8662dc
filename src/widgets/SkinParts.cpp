/*
 * Builds the named widgets a skinned window is made of and derives a window mask from a rendered
 * surface. The widgets are panels, image views and three-state picture buttons, and each is given
 * its object name and geometry before it is returned as a child of the given parent. Pictures are
 * loaded through Picture at the widget's own device pixel ratio. shapeOf folds a high-density
 * surface down to device-independent pixels.
 */
#include "widgets/SkinParts.h"

#include "widgets/ImageView.h"
#include "widgets/Picture.h"

#include <QImage>
#include <QWidget>
#include <QtMath>

#include <vector>

namespace SkinParts {

QWidget* newPanel(QWidget* parent, const char* name, const QRect& bounds, std::optional<QColor> fill)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(bounds);
    // Without a fill the panel keeps its palette and leaves its background unfilled.
    if (fill) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, *fill);
        panel->setPalette(palette);
        // The Window colour is painted only when auto-fill is on, so setting the palette alone
        // would leave the panel unpainted.
        panel->setAutoFillBackground(true);
    }
    return panel;
}

ImageView* newImage(QWidget* parent, const char* name, const QRect& bounds, const QString& picture)
{
    auto* image = new ImageView(parent);
    image->setObjectName(QLatin1String(name));
    image->setGeometry(bounds);
    Picture loaded;
    loaded.loadFromFile(picture, image->devicePixelRatioF());
    image->setImage(loaded.image());
    return image;
}

ButtonPictures picturesOf(const QString& stem)
{
    return {stem + QStringLiteral(".png"), stem + QStringLiteral("_over.png"), stem + QStringLiteral("_down.png")};
}

PictureButton* newButton(QWidget* parent, const char* name, const QRect& bounds, const ButtonPictures& pictures,
                         PictureButton::ClickHandler onClick)
{
    auto* button = new PictureButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(bounds);
    const qreal ratio = button->devicePixelRatioF();
    // One Picture is reloaded for each state, so each setter must run right after its own load;
    // reordering the pairs would give one state another state's picture.
    Picture picture;
    picture.loadFromFile(pictures.normal, ratio);
    button->setNormalPicture(&picture);
    picture.loadFromFile(pictures.over, ratio);
    button->setOverPicture(&picture);
    picture.loadFromFile(pictures.down, ratio);
    button->setDownPicture(&picture);
    button->setClickHandler(std::move(onClick));
    return button;
}

QBitmap shapeOf(const QImage& surface)
{
    const qreal ratio = surface.devicePixelRatio();
    // One pixel each: Qt's own mask, with the same half-opaque threshold.
    if (ratio == 1)
        return QBitmap::fromImage(surface.createAlphaMask());
    // ARGB32 makes each scan line a plain run of QRgb values, which the pointer casts below rely
    // on.
    const QImage pixels = surface.convertToFormat(QImage::Format_ARGB32);
    const QSizeF size = surface.deviceIndependentSize();
    // The size is rounded up so that a partly covered last cell still exists: a 301-pixel row at
    // ratio 1.5 spans 200.67 device-independent pixels, so the shape is 201 wide.
    QImage shape(qCeil(size.width()), qCeil(size.height()), QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    // The target column of each source column is worked out once rather than on every row; at
    // ratio 2, source columns 6 and 7 both land in column 3.
    std::vector<int> columnOf(pixels.width());
    for (int x = 0; x < pixels.width(); ++x)
        columnOf[x] = static_cast<int>(x / ratio);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        auto* shapeLine = reinterpret_cast<QRgb*>(shape.scanLine(static_cast<int>(y / ratio)));
        // A single source pixel that is at least half opaque marks its whole device-independent
        // cell.
        for (int x = 0; x < pixels.width(); ++x)
            if (qAlpha(line[x]) >= 128)
                shapeLine[columnOf[x]] = qRgba(0, 0, 0, 255);
    }
    return QBitmap::fromImage(shape.createAlphaMask());
}

}
