/*
 * Paints a rounded ground and, where asked, a border whose colour depends on whether a given
 * widget has the keyboard at that moment.
 */
#include "editor/search/search_field_ground.h"

#include "ui/kit_painting.h"
#include "ui/palette.h"

#include <QHBoxLayout>
#include <QPainter>

SearchFieldGround::SearchFieldGround(QMargins margins, Border border, QWidget* focus)
    : m_border(border), m_focus(focus), m_row(new QHBoxLayout(this))
{
    m_row->setContentsMargins(margins);
    m_row->setSpacing(4);
}

void SearchFieldGround::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    KitPainting::fillRounded(painter, rect(), 6, palette.sunk);
    // Without a focus widget the border stays on rule. Focus is read at paint time, so the owner
    // must call update() when it changes.
    if (m_border == Border::drawn)
        KitPainting::strokeRoundedInside(painter, rect(), 6, m_focus && m_focus->hasFocus() ? palette.accent : palette.rule);
}
