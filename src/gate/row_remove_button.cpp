/*
 * Paints the remove mark of a row, or nothing while it is not shown. Showing is a matter of
 * painting alone: the widget is not hidden, so the layout keeps its place and the row does not
 * shift as the pointer comes and goes.
 */
#include "gate/row_remove_button.h"

#include "ui/kit_painting.h"

#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const GSFont rowRemoveFont = GSFontStyles::monoStyle(12, GSFont::TextStyle::caption);
const QString rowRemoveMark = u"\u00d7"_s;

} // namespace

RowRemoveButton::RowRemoveButton(const QString& tooltip, QWidget* parent) : KitButton(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(tooltip);
}

void RowRemoveButton::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // A repaint is enough, as sizeHint does not depend on m_shown.
    update();
}

QSize RowRemoveButton::sizeHint() const
{
    const QSizeF size = KitPainting::textSize(rowRemoveMark, styled(rowRemoveFont).font());
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void RowRemoveButton::paintEvent(QPaintEvent*)
{
    if (!m_shown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::drawText(painter, rect(), rowRemoveMark, styled(rowRemoveFont).font(), look().palette.dim);
}

#include "moc_row_remove_button.cpp"
