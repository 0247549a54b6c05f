/*
 * Paints a heading above a wrapped text, centred as one block, and asks for the room they need.
 * sizeHint() and paintEvent() each measure with the same fonts, flags and gap, so a change to one
 * belongs in the other too. Both measure in a box 1e6 high, so that only the width limits the
 * wrapping.
 */
#include "bench/empty_section.h"

#include <QPainter>

#include <cmath>

namespace {

// The column's width grows with the look's text scale; the gap and margin stay as given.
constexpr double textWidth = 420;
constexpr double gap = 10;
constexpr double margin = 24;

} // namespace

EmptySection::EmptySection(QString heading, QString text, QWidget* parent)
    : KitWidget(parent), m_heading(std::move(heading)), m_text(std::move(text))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize EmptySection::sizeHint() const
{
    // The heading and the line set in their full width, with room around.
    const double width = textWidth * look().textScale;
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    const double heading = m_heading.isEmpty() ? 0
                                               : QFontMetricsF(styled(GSFont::subheading).font())
                                                         .boundingRect(QRectF(0, 0, width, 1e6), flags, m_heading)
                                                         .height() +
                                                     gap;
    const double text =
        QFontMetricsF(styled(GSFont::body).font()).boundingRect(QRectF(0, 0, width, 1e6), flags, m_text).height();
    // At scale 1 the width is 420 + 48 = 468. Heights are fractional and rounded up so the last
    // line keeps its room: 20 + 10 for the heading, 30.5 for the text and 48 make 108.5, so 109.
    return QSize(int(width + 2 * margin), int(std::ceil(heading + text + 2 * margin)));
}

void EmptySection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Look look = this->look();
    painter.fillRect(rect(), look.palette.bg);
    // A widget too narrow for the column shrinks it and keeps the margins: 300 wide leaves 252.
    const double width = std::min<double>(textWidth * look.textScale, this->width() - 2 * margin);
    const QFont headingFont = styled(GSFont::subheading).font();
    const QFont textFont = styled(GSFont::body).font();
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    const QRectF headingBox = QFontMetricsF(headingFont).boundingRect(QRectF(0, 0, width, 1e6), flags, m_heading);
    const QRectF textBox = QFontMetricsF(textFont).boundingRect(QRectF(0, 0, width, 1e6), flags, m_text);
    // Without a heading its gap goes too, so the text is centred alone.
    const double headingSpace = m_heading.isEmpty() ? 0 : headingBox.height() + gap;
    // In a height of 400, a heading of 20 with its gap of 10 and a text of 30 start at (400 - 30 -
    // 30) / 2 = 170, which puts the text at 200.
    const double top = (height() - headingSpace - textBox.height()) / 2;
    const double left = (this->width() - width) / 2;
    painter.setFont(headingFont);
    painter.setPen(look.palette.ink2);
    painter.drawText(QRectF(left, top, width, headingBox.height()), flags, m_heading);
    painter.setFont(textFont);
    painter.setPen(look.palette.dim);
    painter.drawText(QRectF(left, top + headingSpace, width, textBox.height()), flags, m_text);
}

#include "moc_empty_section.cpp"
