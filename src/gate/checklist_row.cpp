/*
 * Builds one checklist row: a painted tick box and a wrapping label, side by side inside the item
 * button that the base row supplies. The tick state is taken once, at construction, for the box,
 * the text colour and isTicked(). A click on the item therefore emits toggled() and leaves this
 * row as it was; the new state is shown by building a new row.
 */
#include "gate/checklist_row.h"

#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

const GSFont checklistItemFont = GSFontStyles::sansStyle(12.5, GSFont::TextStyle::caption, 1.4);
const GSFont checklistTickFont = GSFontStyles::monoStyle(9, GSFont::TextStyle::caption2);
constexpr int checklistBoxSize = 15;
constexpr double checklistBoxRadius = 3;
constexpr double checklistBoxBorder = 2;

// The tick box: a rounded square outlined in the rule colour, or filled with
// the accent and a tick.
class ChecklistBox : public KitWidget {
public:
    ChecklistBox(ChecklistRow::Tick tick, QWidget* parent)
        : KitWidget(parent), m_ticked(tick == ChecklistRow::Tick::ticked)
    {
        setFixedSize(checklistBoxSize, checklistBoxSize);
        // Mouse events pass through to the item button beneath, so the box is part of its click
        // area.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette& palette = look().palette;
        const QRectF box = QRectF(rect());
        if (m_ticked) {
            KitPainting::fillRounded(painter, box, checklistBoxRadius, palette.accent);
            const QFont font = styled(checklistTickFont).font();
            painter.setFont(font);
            painter.setPen(palette.col);
            painter.drawText(box, Qt::AlignCenter, u"\u2713"_s);
            return;
        }
        // A pen is centred on its path, so half of the border would fall outside the widget and be
        // cut off. With a border of 2 the path moves in by 1 on each side, from 15 to 13, and its
        // radius drops from 3 to 2, which leaves the outer edge with radius 3.
        const double inset = checklistBoxBorder / 2;
        painter.setPen(QPen(palette.rule, checklistBoxBorder));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), checklistBoxRadius - inset,
                                checklistBoxRadius - inset);
    }

private:
    bool m_ticked;
};

} // namespace

ChecklistRow::ChecklistRow(QString item, Tick tick, QWidget* parent)
    : RemovableRow(u"Remove this check from the repo's list"_s, parent), m_item(std::move(item)),
      m_isTicked(tick == Tick::ticked)
{
    // Uses m_item because the item parameter has already been moved from.
    auto* text = new StyledLabel(m_item, checklistItemFont,
                                 StyledLabel::role(m_isTicked ? &Palette::ink : &Palette::ink2), itemButton());
    text->setWrapping(0);
    auto* inner = new QHBoxLayout(itemButton());
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(9);
    inner->addWidget(new ChecklistBox(tick, itemButton()), 0, Qt::AlignTop);
    inner->addWidget(text, 1, Qt::AlignTop);
    connect(itemButton(), &KitButton::clicked, this, &ChecklistRow::toggled);
}

#include "moc_checklist_row.cpp"
