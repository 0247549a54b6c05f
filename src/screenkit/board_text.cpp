/*
 * Measures and paints word-wrapped text with the same flags, so the height a layout is told
 * matches what is drawn. Heights are kept per width and look. A new text drops them and asks for a
 * new layout, while a new role or colour only repaints.
 */
#include "screenkit/board_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int textWrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

BoardText::BoardText(QString text, GSFont style, Role role, QWidget* parent)
    : KitWidget(parent), m_text(std::move(text)), m_style(std::move(style)), m_role(role)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void BoardText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The kept heights are keyed by width and look, not by text, so without this the old text's
    // height would come back.
    m_heights.forget();
    updateGeometry();
    update();
}

void BoardText::setRole(Role role)
{
    m_role = role;
    update();
}

void BoardText::setColour(std::optional<QColor> colour)
{
    m_colour = colour;
    update();
}

QColor BoardText::colour() const
{
    return m_colour.value_or(look().palette.*m_role);
}

QSize BoardText::sizeHint() const
{
    const QFontMetricsF metrics(styled(m_style).font());
    // An advance of 80.2 gives 81 + 1 = 82, which leaves a pixel spare on one line.
    return {int(std::ceil(metrics.horizontalAdvance(m_text))) + 1, int(std::ceil(metrics.height()))};
}

QSize BoardText::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

int BoardText::heightForWidth(int width) const
{
    return m_heights.at(width, look(), [&] {
        // A width of zero or less is measured as 1.
        const QFontMetricsF metrics(styled(m_style).font());
        return int(
            std::ceil(metrics.boundingRect(QRectF(0, 0, std::max(width, 1), 1e6), textWrapFlags, m_text).height()));
    });
}

void BoardText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(styled(m_style).font());
    painter.setPen(colour());
    painter.drawText(rect(), textWrapFlags, m_text);
}

#include "moc_board_text.cpp"
