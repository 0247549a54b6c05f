/*
 * Shows the reading progress of the change in the side column. refresh() derives a ReadTally from
 * the shared gate state, keeps it for tally(), and pushes its parts into the labels and the pips.
 * The widgets hold no progress of their own, so a change in the state shows after the next
 * refresh().
 */
#include "gate/read_section.h"

#include "gate/gate_view_state.h"
#include "gate/read_pips.h"
#include "model/review_record.h"
#include "ui/styled_label.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The carry-over sentence's own amber.
const QColor carryOverColour(232, 160, 32);

} // namespace

ReadSection::ReadSection(GateViewState& state, GateSideActions& actions, QWidget* parent)
    : GateSideSection(state, actions, parent),
      m_count(new StyledLabel(QString(), GSFont::figure, StyledLabel::role(&Palette::ink), this)),
      m_ofTotal(new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::ink2), this)),
      m_pips(new ReadPips(this)),
      m_carryOver(new StyledLabel(QString(), GSFont::small, StyledLabel::fixed(carryOverColour), this))
{
    m_carryOver->setWrapping(0);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new StyledLabel(u"THE READ"_s, GSFont::label, StyledLabel::role(&Palette::dim), this));
    auto* count = new QHBoxLayout;
    count->setSpacing(8);
    count->addWidget(m_count, 0, Qt::AlignBottom);
    count->addWidget(m_ofTotal, 1, Qt::AlignBottom);
    column->addLayout(count);
    column->addWidget(m_pips);
    column->addWidget(m_carryOver);
    // Comes last, since it fills the labels and pips created above. During construction the
    // virtual call resolves to this class's own version.
    refresh();
}

// Without a record the tally is built by hand with a false pip per file: 3 files give "0", "of 3
// files read" and three unread bars.
void ReadSection::refresh()
{
    // The loader always hands the screen a record; without one there is
    // nothing read.
    const ReadTally tally = m_state.record() ? ReadTally::of(m_state.files(), *m_state.record())
                                             : ReadTally{.fileCount = m_state.files().size(),
                                                         .pips = QList<bool>(m_state.files().size(), false)};
    m_tally = tally;
    m_count->setText(QString::number(tally.readCount));
    m_ofTotal->setText(u"of "_s + QString::number(tally.fileCount) + u" files read"_s);
    m_pips->setPips(tally.pips);
    m_carryOver->setText(tally.carryOver.value_or(QString()));
    // Hidden rather than left empty, so that the column's layout reserves no line for it.
    m_carryOver->setVisible(tally.carryOver.has_value());
}

#include "moc_read_section.cpp"
