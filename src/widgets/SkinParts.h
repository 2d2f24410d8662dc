#pragma once

#include "widgets/PictureButton.h"

#include <QBitmap>
#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

class ImageView;
class QImage;
class QWidget;

// The pieces every skinned window is built from, each named for tests to find.
namespace SkinParts {

// A plain child that holds others; with a fill it paints that colour.
QWidget* newPanel(QWidget* parent, const char* name, const QRect& bounds, std::optional<QColor> fill = {});

// The picture is read for the device pixel ratio the view has when it is made:
// its window's, or before the window exists the highest of the screens' (see
// Picture::loadFromFile). So are a button's.
ImageView* newImage(QWidget* parent, const char* name, const QRect& bounds, const QString& picture);

struct ButtonPictures {
    QString normal;
    QString over;
    QString down;
};

// The normal, over and down pictures of a button whose resource paths are
// "<stem>.png", "<stem>_over.png" and "<stem>_down.png".
ButtonPictures picturesOf(const QString& stem);

PictureButton* newButton(QWidget* parent, const char* name, const QRect& bounds, const ButtonPictures& pictures,
                         PictureButton::ClickHandler onClick);

// The window shape a surface gives, in device-independent pixels: a window is
// cut in whole ones, so one is in where any of the surface's pixels in it is
// at least half opaque. On a dense surface nothing drawn is cut off.
QBitmap shapeOf(const QImage& surface);

}
