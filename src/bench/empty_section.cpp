#include "bench/empty_section.h"

#include <QPainter>

namespace {

constexpr double textWidth = 420;
constexpr double gap = 10;

} // namespace

EmptySection::EmptySection(QString heading, QString text, QWidget* parent)
    : KitWidget(parent), m_heading(std::move(heading)), m_text(std::move(text))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize EmptySection::sizeHint() const
{
    return QSize(int(textWidth), int(styled(GSFont::subheading).lineSpacing() * 4));
}

void EmptySection::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Look look = this->look();
    painter.fillRect(rect(), look.palette.bg);
    const double width = std::min<double>(textWidth * look.textScale, this->width() - 40);
    const QFont headingFont = styled(GSFont::subheading).font();
    const QFont textFont = styled(GSFont::body).font();
    const int flags = Qt::AlignHCenter | Qt::TextWordWrap;
    const QRectF headingBox = QFontMetricsF(headingFont).boundingRect(QRectF(0, 0, width, 1e6), flags, m_heading);
    const QRectF textBox = QFontMetricsF(textFont).boundingRect(QRectF(0, 0, width, 1e6), flags, m_text);
    const double top = (height() - headingBox.height() - gap - textBox.height()) / 2;
    const double left = (this->width() - width) / 2;
    painter.setFont(headingFont);
    painter.setPen(look.palette.ink2);
    painter.drawText(QRectF(left, top, width, headingBox.height()), flags, m_heading);
    painter.setFont(textFont);
    painter.setPen(look.palette.dim);
    painter.drawText(QRectF(left, top + headingBox.height() + gap, width, textBox.height()), flags, m_text);
}
