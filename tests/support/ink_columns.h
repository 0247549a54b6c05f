#pragma once

#include <QImage>
#include <QWidget>

#include <optional>
#include <utility>

// A widget painted on a transparent picture of its size, with its children.
inline QImage widgetPicture(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// The first and last columns of `image` that hold a pixel other than
// `ground`; none when every pixel is ground.
inline std::optional<std::pair<int, int>> inkColumns(const QImage& image, QRgb ground = qRgba(0, 0, 0, 0))
{
    std::optional<std::pair<int, int>> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != ground) {
                columns = {columns ? columns->first : x, x};
                break;
            }
    return columns;
}
