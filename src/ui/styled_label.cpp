#include "ui/styled_label.h"

#include "ui/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

StyledLabel::Colour StyledLabel::role(QColor Palette::*field)
{
    return [field](const Look& look) { return look.palette.*field; };
}

StyledLabel::Colour StyledLabel::fixed(QColor colour)
{
    return [colour](const Look&) { return colour; };
}

StyledLabel::StyledLabel(QString text, GSFont font, Colour colour, QWidget* parent)
    : KitWidget(parent), m_text(std::move(text)), m_font(std::move(font)), m_colour(std::move(colour))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StyledLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void StyledLabel::setColour(Colour colour)
{
    m_colour = std::move(colour);
    update();
}

void StyledLabel::setElide(Qt::TextElideMode mode)
{
    m_elide = mode;
    if (mode != Qt::ElideNone)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

void StyledLabel::setWrapping(int lines)
{
    m_wraps = true;
    m_maxLines = lines;
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    updateGeometry();
}

void StyledLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

int StyledLabel::lineHeight() const
{
    return WrappedText::lineHeight(styled(m_font));
}

StyledLabel::Measures& StyledLabel::measures(const QFont& font) const
{
    if (!m_measures || m_measures->font != font || m_measures->text != m_text)
        m_measures = Measures{.text = m_text, .font = font};
    return *m_measures;
}

QSize StyledLabel::sizeHint() const
{
    Measures& measured = measures(font());
    if (!measured.advance)
        measured.advance = QFontMetricsF(measured.font).horizontalAdvance(m_text);
    const double width = *measured.advance;
    if (m_wraps) {
        const int preferred = std::min(int(std::ceil(width)), 420);
        return {preferred, heightForWidth(preferred)};
    }
    return {int(std::ceil(width)), lineHeight()};
}

QSize StyledLabel::minimumSizeHint() const
{
    if (m_wraps || m_elide != Qt::ElideNone)
        return {0, lineHeight()};
    return sizeHint();
}

QStringList StyledLabel::wrappedLines(int width) const
{
    const QFont font = this->font();
    Measures& measured = measures(font);
    if (measured.wrappedAt == std::pair(width, m_maxLines))
        return measured.lines;
    const QStringList lines = WrappedText::lines(m_text, font, width, m_maxLines);
    measured.wrappedAt = std::pair(width, m_maxLines);
    measured.lines = lines;
    return lines;
}

int StyledLabel::heightForWidth(int width) const
{
    if (!m_wraps)
        return lineHeight();
    return std::max<int>(1, int(wrappedLines(width).size())) * lineHeight();
}

void StyledLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(colour());
    const QFontMetricsF metrics(font());
    if (m_wraps) {
        WrappedText::paint(painter, QRectF(rect()), wrappedLines(width()), lineHeight(),
                           m_alignment & Qt::AlignHorizontal_Mask);
        return;
    }
    const QString shown = m_elide == Qt::ElideNone ? m_text : metrics.elidedText(m_text, m_elide, width());
    // A label that does not wrap is one line high: a line break in outside
    // text (a file's name may hold one) shows as a space, as lists draw it.
    painter.drawText(rect(), int(m_alignment) | Qt::TextSingleLine, shown);
}

#include "moc_styled_label.cpp"
