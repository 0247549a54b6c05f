#pragma once

#include <QColor>

// The stack screens' own colours, the same in every theme.
namespace StackColor {

inline const QColor teal{0, 189, 189};
inline const QColor orange{237, 140, 12};
inline const QColor yellow{230, 218, 0};
inline const QColor red{227, 22, 22};
inline const QColor paper{255, 254, 245};
inline const QColor green{0, 219, 73};
inline const QColor sage{88, 141, 141};
inline const QColor slate{77, 102, 102};
inline const QColor ink{0, 31, 31};
inline const QColor night{0, 5, 5};

// `colour` at an opacity from 0 to 1.
inline QColor faded(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace StackColor
