#pragma once

#include "widgets/PictureButton.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

class ImageView;
class QWidget;

// The pieces every skinned window is built from, each named for tests to find.
namespace SkinParts {

// A plain child that holds others; with a fill it paints that colour.
QWidget* newPanel(QWidget* parent, const char* name, const QRect& bounds, std::optional<QColor> fill = {});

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

}
