/*
 * Lays one note inside a margin and paints the ground and the bar behind it. The label alone holds
 * the text, and text() reads it from there.
 */
#include "settings/problem_box.h"

#include "settings/settings_text.h"
#include "ui/kit_painting.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr double problemRadius = 6;
constexpr double problemBar = 3;

} // namespace

ProblemBox::ProblemBox(const QString& text, QWidget* parent)
    : KitWidget(parent), m_text(SettingsText::note(text, StyledLabel::role(&Palette::ink2)))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(m_text);
}

QString ProblemBox::text() const
{
    return m_text->text();
}

void ProblemBox::paintEvent(QPaintEvent*)
{
    const Look look = this->look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), problemRadius, problemRadius);
    // The bar is a plain rectangle, so without the clip its square corners would stick out past
    // the rounded ones on the left.
    painter.setClipPath(shape);
    KitPainting::fillRounded(painter, rect(), problemRadius, look.palette.sunk);
    // The bar covers the first 3 pixels of the 12 pixel margin, which leaves 9 between it and the
    // text.
    painter.fillRect(QRectF(0, 0, problemBar, height()), look.palette.danger);
}

#include "moc_problem_box.cpp"
