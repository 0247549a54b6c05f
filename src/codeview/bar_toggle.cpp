#include "codeview/bar_toggle.h"

#include "ui/font_faces.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

constexpr int toggleInset = 14;
constexpr int toggleSpacing = 8;
constexpr int toggleIconWidth = 14;
constexpr int toggleBarHeight = 28;

GSFont toggleIconFont(const std::optional<QString>& face)
{
    return GSFont{face.value_or(QString::fromLatin1(FontFaces::sans)), 11, false, 0, std::nullopt,
                  GSFont::TextStyle::caption};
}

double toggleTextWidth(const GSFontModifier& style, const QString& text)
{
    return QFontMetricsF(style.font()).horizontalAdvance(text);
}

} // namespace

BarToggle::BarToggle(QWidget* parent) : KitButton(parent)
{
    setFixedHeight(toggleBarHeight);
}

void BarToggle::setContent(const Content& content)
{
    if (content == m_content)
        return;
    m_content = content;
    setToolTip(content.help);
    setAccessibleName(content.title);
    updateGeometry();
    update();
}

void BarToggle::setWidth(std::optional<int> width)
{
    if (width == m_width)
        return;
    m_width = width;
    updateGeometry();
}

int BarToggle::naturalWidth() const
{
    const double title = toggleTextWidth(styled(GSFont::segmentLabel), m_content.title);
    const double detail = toggleTextWidth(styled(GSFont::monoTiny), m_content.detail);
    return int(std::ceil(toggleInset + toggleIconWidth * look().textScale + toggleSpacing + title + toggleSpacing + detail + toggleInset));
}

QSize BarToggle::sizeHint() const
{
    return {m_width.value_or(naturalWidth()), toggleBarHeight};
}

QSize BarToggle::minimumSizeHint() const
{
    return sizeHint();
}

void BarToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const Palette& palette = look().palette;
    if (m_content.isOn)
        painter.fillRect(rect(), palette.card);
    else if (isHovering()) {
        QColor hover = palette.cardh;
        hover.setAlphaF(0.5);
        painter.fillRect(rect(), hover);
    }
    const QColor lit = m_content.lit ? palette.accent : palette.dim;
    double x = toggleInset;
    const double icon = toggleIconWidth * look().textScale;
    painter.setPen(lit);
    painter.setFont(styled(toggleIconFont(m_content.iconFace)).font());
    painter.drawText(QRectF(x, 0, icon, height()), Qt::AlignCenter, m_content.icon);
    x += icon + toggleSpacing;
    const GSFontModifier title = styled(GSFont::segmentLabel);
    painter.setFont(title.font());
    painter.setPen(m_content.isOn ? palette.ink : palette.ink2);
    const double titleWidth = toggleTextWidth(title, m_content.title);
    painter.drawText(QRectF(x, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_content.title);
    x += titleWidth + toggleSpacing;
    painter.setFont(styled(GSFont::monoTiny).font());
    painter.setPen(lit);
    painter.drawText(QRectF(x, 0, std::max(0.0, width() - x), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_content.detail);
}

#include "moc_bar_toggle.cpp"
