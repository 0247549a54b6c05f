/*
 * Paints either a dot or a cross, chosen from the state the tab hands in and from the button's own
 * hover and focus. The tab sets the state through setState(), while event() repaints when the
 * pointer or the focus comes or goes.
 */
#include "codeview/tab_close_button.h"

#include "ui/font_faces.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"

#include <QEvent>
#include <QPainter>

namespace {

const QString tabCloseGlyph = QString(QChar(0xf00d));

} // namespace

TabCloseButton::TabCloseButton(QWidget* parent) : KitButton(parent)
{
    setFixedSize(18, 18);
    // Gives the button its tooltip before a tab has set any state.
    setState({});
}

void TabCloseButton::setState(State state)
{
    m_state = state;
    setToolTip(state.isDirty ? QStringLiteral("Unsaved changes \u2014 close") : QStringLiteral("Close"));
    update();
}

bool TabCloseButton::showsUnsavedDot() const
{
    // The dot doesn't depend on State::shown, so a tab in the background shows its unsaved edits
    // too.
    return m_state.isDirty && !isHovering();
}

double TabCloseButton::crossOpacity() const
{
    // The keyboard on it shows it too, so what Space would close is seen.
    return m_state.shown || isHovering() || hasFocus() ? 1 : 0;
}

bool TabCloseButton::event(QEvent* event)
{
    const bool handled = KitButton::event(event);
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave || event->type() == QEvent::FocusIn ||
        event->type() == QEvent::FocusOut)
        update();
    return handled;
}

void TabCloseButton::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovering())
        KitPainting::fillRounded(painter, QRectF(rect()), 4, palette.cardh);
    if (showsUnsavedDot()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette.accent);
        // Centred in the fixed 18-pixel square: 5.5 + 7 + 5.5 = 18.
        painter.drawEllipse(QRectF(5.5, 5.5, 7, 7));
        return;
    }
    // At 0 the cross leaves no trace, but the widget stays visible and so still gets clicks.
    painter.setOpacity(crossOpacity());
    QFont glyph = GSFont::platformFont(QString::fromLatin1(FontFaces::iconSolid), 9);
    const QSizeF size = KitPainting::textSize(tabCloseGlyph, glyph);
    const QRectF place((width() - size.width()) / 2, 0, size.width(), height());
    KitPainting::drawText(painter, place, tabCloseGlyph, glyph, isHovering() ? palette.ink : palette.dim);
}

#include "moc_tab_close_button.cpp"
