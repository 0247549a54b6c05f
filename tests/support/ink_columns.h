#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>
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

// The first and last columns of `image` that hold a pixel of `colour` in the
// rows from `top` to before `bottom`; none when there is none.
inline std::optional<std::pair<int, int>> colourColumns(const QImage& image, int top, int bottom, const QColor& colour)
{
    std::optional<std::pair<int, int>> columns;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).rgb() == colour.rgb())
                columns = columns ? std::pair{std::min(columns->first, x), std::max(columns->second, x)} : std::pair{x, x};
    return columns;
}
