#include "editor/search/search_toggle.h"

#include "ui/kit_painting.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

SearchToggle::SearchToggle(Kind kind, QString label, GSFont font, QSizeF size, QWidget* parent)
    : KitWidget(parent), m_kind(kind), m_label(std::move(label)), m_font(std::move(font)), m_size(size)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SearchToggle::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    update();
}

void SearchToggle::setUnderlined(bool underlined)
{
    m_underlined = underlined;
    update();
}

void SearchToggle::setHelp(const QString& help)
{
    setToolTip(help);
    setAccessibleName(help);
}

QSize SearchToggle::sizeHint() const
{
    // Icon glyphs keep their size; text labels follow the text scale.
    const double scale = m_font.face.startsWith(u"FontAwesome") ? 1.0 : look().textScale;
    return (m_size * scale).toSize();
}

void SearchToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    QColor ink = palette.dim;
    switch (m_kind) {
    case Kind::option:
        if (m_on) {
            KitPainting::fillRounded(painter, rect(), 4, palette.card);
            ink = palette.accent;
        }
        break;
    case Kind::chevron:
        if (m_on) {
            painter.translate(rect().center());
            painter.rotate(90);
            painter.translate(-rect().center());
        }
        break;
    case Kind::action:
        ink = isEnabled() ? palette.ink2 : palette.dim;
        if (!isEnabled())
            ink.setAlphaF(ink.alphaF() / 2);
        break;
    case Kind::accent:
        if (m_on)
            ink = palette.accent;
        break;
    case Kind::card:
        KitPainting::fillRounded(painter, rect(), 4, palette.card);
        ink = palette.ink2;
        break;
    }
    const bool glyph = m_font.face.startsWith(u"FontAwesome");
    QFont font = glyph ? GSFont::platformFont(m_font.face, m_font.size) : styled(m_font).font();
    font.setUnderline(m_underlined);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

bool SearchToggle::event(QEvent* event)
{
    m_reach.follow(*event);
    return KitWidget::event(event);
}

void SearchToggle::keyPressEvent(QKeyEvent* event)
{
    if (!m_reach.pressed(*event, [this] {
            if (isEnabled() && clicked)
                clicked();
        }))
        KitWidget::keyPressEvent(event);
}

void SearchToggle::mouseReleaseEvent(QMouseEvent* event)
{
    if (isEnabled() && rect().contains(event->position().toPoint()) && clicked)
        clicked();
}

#include "moc_search_toggle.cpp"
