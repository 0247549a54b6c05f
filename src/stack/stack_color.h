#pragma once

#include <QColor>

// The stack screens' own colours, the same in every theme; the platform
// status and the project page draw in them too.
namespace StackColor {

inline const QColor stackRed{227, 22, 22};
inline const QColor stackOrange{237, 140, 12};
inline const QColor stackYellow{230, 218, 0};
inline const QColor stackGreen{0, 219, 73};
inline const QColor stackTeal{0, 189, 189};
inline const QColor stackSlate{88, 141, 141};
inline const QColor stackPaper{255, 254, 245};
inline const QColor stackMist{77, 102, 102};
inline const QColor stackDeep{0, 31, 31};
inline const QColor stackNight{0, 5, 5};

// `colour` at an opacity from 0 to 1.
inline QColor faded(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace StackColor
