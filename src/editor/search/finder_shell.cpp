/*
 * Paints the backdrop's card itself and lays a translucent child widget over it for the content.
 * Painting, placing and the click test take the rectangle from card(), so they agree on where the
 * panel is. A look change or the first polish restyles the fields, then the subclass through
 * restyle(), then places the card again.
 */
#include "editor/search/finder_shell.h"

#include "editor/search/style_search_field.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr double finderTop = 56;
constexpr double finderRadius = 8;
const GSFont finderFieldFont = GSFontStyles::sansStyle(14, GSFont::TextStyle::body);

} // namespace

FinderShell::FinderShell(double width, QWidget* parent)
    : KitWidget(parent), m_width(width), m_card(new QWidget(this)), m_content(new QVBoxLayout(m_card))
{
    // One pixel on each side keeps the content off the border, which is painted beneath it.
    m_content->setContentsMargins(1, 1, 1, 1);
    m_content->setSpacing(0);
    m_card->setAttribute(Qt::WA_TranslucentBackground);
    if (parent)
        resize(parent->size());
}

QRectF FinderShell::card() const
{
    // A panel 320 wide at text scale 1.5 wants 480 pixels, but in a view 400 wide it gets 400 and
    // starts at x 0.
    const double width = std::min<double>(m_width * look().textScale, this->width());
    return {(this->width() - width) / 2, finderTop, width, double(m_card->sizeHint().height())};
}

QLineEdit* FinderShell::makeField(const QString& prompt)
{
    auto* field = new QLineEdit(m_card);
    field->setFrame(false);
    field->setPlaceholderText(prompt);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Remembered so that event() can style it; the field has no font or colours of the panel until
    // then.
    m_fields.append(field);
    return field;
}

bool FinderShell::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Polish) {
        const Look shown = look();
        for (QLineEdit* field : std::as_const(m_fields))
            styleSearchField(*field, GSFontModifier{finderFieldFont, shown.textScale}.font(), shown.palette);
        // Placing comes last because new fonts change the content's size hint, from which card()
        // takes its height.
        restyle();
        place();
    }
    return handled;
}

void FinderShell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    const QRectF frame = card();
    // The shadow: rings of faint black that add up to about 0.35 at the
    // card's edge and fade out 20 pixels away, 12 below the card.
    for (int ring = 10; ring >= 1; --ring) {
        // The outermost ring, 10, spreads 20 pixels with a corner radius of 28; growing the radius
        // with the spread keeps the corners concentric.
        const double spread = ring * 2.0;
        KitPainting::fillRounded(painter, frame.translated(0, 12).adjusted(-spread, -spread, spread, spread),
                                 finderRadius + spread, QColor(0, 0, 0, 9));
    }
    KitPainting::fillRounded(painter, frame, finderRadius, palette.col);
    KitPainting::strokeRoundedInside(painter, frame, finderRadius, palette.rule);
}

void FinderShell::mousePressEvent(QMouseEvent* event)
{
    // Presses that the card's widgets ignore arrive here too, so without this test a click on the
    // card's empty space would close the panel.
    if (!card().contains(event->position()))
        Q_EMIT closed();
}

void FinderShell::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    place();
}

void FinderShell::place()
{
    m_card->setGeometry(card().toRect());
}

#include "moc_finder_shell.cpp"
