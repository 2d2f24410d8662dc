#include "widgets/SkinParts.h"

#include "widgets/ImageView.h"
#include "widgets/Picture.h"

#include <QImage>
#include <QWidget>

namespace SkinParts {

QWidget* newPanel(QWidget* parent, const char* name, const QRect& bounds, std::optional<QColor> fill)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(bounds);
    if (fill) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, *fill);
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
    }
    return panel;
}

ImageView* newImage(QWidget* parent, const char* name, const QRect& bounds, const QString& picture)
{
    auto* image = new ImageView(parent);
    image->setObjectName(QLatin1String(name));
    image->setGeometry(bounds);
    image->setImage(QImage(picture));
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
    Picture picture;
    picture.loadFromFile(pictures.normal);
    button->setNormalPicture(&picture);
    picture.loadFromFile(pictures.over);
    button->setOverPicture(&picture);
    picture.loadFromFile(pictures.down);
    button->setDownPicture(&picture);
    button->setClickHandler(std::move(onClick));
    return button;
}

}
