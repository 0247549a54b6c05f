/*
 * Draws one card for each dependency the change moves, from the facts that
 * DependencyBriefFacts::read() gathers. Two checks save work: stateChanged() skips the read when
 * the inputs are the same, and refresh() keeps the widgets when the facts are the same. Otherwise
 * the column is cleared and built again through bumpRow() and noteLines(). With no rows the
 * section hides itself.
 */
#include "gate/dependency_brief.h"

#include "gate/gate_view_state.h"
#include "model/remote_source.h"
#include "screenkit/blocker_lines.h"
#include "screenkit/verdict_pill.h"
#include "ui/kit_painting.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

const GSFont briefNameFont = GSFontStyles::sansStyle(12.5, GSFont::TextStyle::callout);
const GSFont briefSymbolsFont = GSFontStyles::monoStyle(10, GSFont::TextStyle::caption2);
// The fixed amber of a deprecation.
const QColor deprecatedColour(237, 140, 12);
constexpr int briefRowPadding = 10;
constexpr double briefRowRadius = 6;

// One bump's card: a rounded block on the sunk colour.
class BriefRow : public KitWidget {
public:
    using KitWidget::KitWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        KitPainting::fillRounded(painter, QRectF(rect()), briefRowRadius, look().palette.sunk);
    }
};

// Hands back the label it was given, so that a label can be made, set to wrap and added to a
// layout in one expression.
StyledLabel* wrapping(StyledLabel* label, int lines = 0)
{
    label->setWrapping(lines);
    return label;
}

QString versionText(const DependencyChange& bump)
{
    // A bump from 1.2.0 to 1.3.0 reads "1.2.0 → 1.3.0"; without a known old version it reads "→
    // 1.3.0".
    return bump.from ? *bump.from + u" \u2192 "_s + bump.to : u"\u2192 "_s + bump.to;
}

// Called with a count above zero: 1 gives "the release", 3 gives "3 releases".
QString nothingBreaking(qsizetype briefings)
{
    return u"Nothing breaking in "_s +
           (briefings == 1 ? u"the release"_s : QString::number(briefings) + u" releases"_s) + u" Tavrin read."_s;
}

} // namespace

DependencyBrief::DependencyBrief(GateViewState& state, GateSideActions& actions, QWidget* parent)
    : GateSideSection(state, actions, parent), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(11);
    refresh();
}

DependencyBrief::Inputs DependencyBrief::currentInputs() const
{
    return {m_state.files(), m_state.subject().title, m_state.remote() ? m_state.remote()->key() : QString()};
}

// Compares the inputs and not the caches, so newly cached data alone does not pass this test. A
// direct call of refresh() reads the caches whatever the inputs are.
void DependencyBrief::stateChanged()
{
    if (currentInputs() != m_inputs)
        refresh();
}

void DependencyBrief::refresh()
{
    // Stored before the early return below, so that stateChanged() compares with the inputs of the
    // latest read even when that read brought no new facts.
    m_inputs = currentInputs();
    DependencyBriefFacts facts =
        DependencyBriefFacts::read(m_inputs.files, m_inputs.title, m_inputs.repoKey, m_state.context());
    // The first pass must go on even if the facts equal the default m_facts, as they do for a
    // change without bumps. Otherwise setVisible() would be skipped and the empty section would
    // not be hidden.
    if (m_shownOnce && facts == m_facts)
        return;
    m_shownOnce = true;
    m_facts = std::move(facts);
    clearRows(m_column);
    // Set before the return, so a section that has just lost its last row disappears, and one that
    // gains a row comes back.
    setVisible(!m_facts.rows.isEmpty());
    if (m_facts.rows.isEmpty())
        return;
    m_column->addWidget(new StyledLabel(u"DEPENDENCIES"_s, GSFont::label, StyledLabel::role(&Palette::dim), this));
    for (const DependencyBriefFacts::Row& row : m_facts.rows)
        m_column->addWidget(bumpRow(row));
    // Said once below the cards, since it holds for the repository and not for a single bump.
    if (!m_facts.scannedProject)
        m_column->addWidget(wrapping(new StyledLabel(u"Tavrin is not scanning this repository, so there is no "
                                                     u"verdict to show. Connect it from Stack's scan."_s,
                                                     GSFont::small, StyledLabel::role(&Palette::dim), this)));
}

// Builds a card from the top down: name and versions, then the verdict, then the release notes.
// The middle part has three cases: a card gives a pill, a scanned project without a card gives
// "Not tracked", and an unscanned repository gives nothing here because refresh() adds its own
// line.
QWidget* DependencyBrief::bumpRow(const DependencyBriefFacts::Row& row)
{
    auto* block = new BriefRow(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(briefRowPadding, briefRowPadding, briefRowPadding, briefRowPadding);
    column->setSpacing(6);

    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    auto* name = new StyledLabel(row.bump.name, briefNameFont, StyledLabel::role(&Palette::ink), block);
    // The name takes the spare width and is shortened when it is too long, which leaves the
    // versions their room.
    name->setElide(Qt::ElideRight);
    head->addWidget(name, 1);
    head->addSpacing(4);
    head->addWidget(new StyledLabel(versionText(row.bump), GSFont::label, StyledLabel::role(&Palette::ink2), block));
    column->addLayout(head);

    if (row.card) {
        auto* verdict = new QHBoxLayout;
        verdict->setSpacing(6);
        if (row.card->state)
            verdict->addWidget(new VerdictPill(*row.card->state, row.card->plan.size(), block));
        else
            verdict->addWidget(new EligibilityPill(
                {QString(QChar(0xf01e)), u"Not judged yet"_s, QColor::fromRgbF(1.0, 254 / 255.0, 245 / 255.0, 0.6)},
                block));
        // Tells the reader when the verdict concerns another version than the one in this change.
        // If the bump goes to 5.1.0 and the card to 5.2.0, it adds "judged toward 5.2.0"; equal
        // versions add nothing.
        if (!row.card->to.isEmpty() && row.card->to != row.bump.to)
            verdict->addWidget(new StyledLabel(u"judged toward "_s + row.card->to, GSFont::label,
                                               StyledLabel::role(&Palette::dim), block));
        verdict->addStretch(1);
        column->addLayout(verdict);
        if (!row.card->blockers.isEmpty())
            column->addWidget(new BlockerLines(row.card->blockers, row.card->name, block));
    } else if (m_facts.scannedProject) {
        column->addWidget(
            new StyledLabel(u"Not tracked in Tavrin"_s, GSFont::small, StyledLabel::role(&Palette::dim), block));
    }

    // Notes take precedence. The "nothing breaking" line needs at least one cached briefing; with
    // neither notes nor briefings the card makes no statement about the releases.
    if (!row.notes.isEmpty()) {
        auto* notes = new QVBoxLayout;
        notes->setSpacing(4);
        for (const DependencyBriefFacts::Note& note : row.notes)
            notes->addWidget(noteLines(note, block));
        column->addLayout(notes);
    } else if (row.jumpBriefings > 0) {
        column->addWidget(wrapping(new StyledLabel(nothingBreaking(row.jumpBriefings), GSFont::small,
                                                   StyledLabel::role(&Palette::dim), block)));
    }
    return block;
}

QWidget* DependencyBrief::noteLines(const DependencyBriefFacts::Note& note, QWidget* parent)
{
    auto* lines = new QWidget(parent);
    auto* column = new QVBoxLayout(lines);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* head = new QHBoxLayout;
    head->setSpacing(5);
    const bool breaking = note.kind == DependencyBriefFacts::Note::Kind::breaking;
    head->addWidget(
        new StyledLabel(breaking ? u"BREAKING"_s : u"DEPRECATED"_s, GSFont::label,
                        breaking ? StyledLabel::role(&Palette::danger) : StyledLabel::fixed(deprecatedColour), lines));
    head->addWidget(new StyledLabel(note.version, GSFont::label, StyledLabel::role(&Palette::dim), lines));
    head->addStretch(1);
    column->addLayout(head);
    column->addWidget(
        wrapping(new StyledLabel(note.item.title, GSFont::small, StyledLabel::role(&Palette::ink2), lines)));
    // The symbols may be absent or an empty list, and both leave the line out. Unlike the title,
    // this label is given a line count of 2.
    if (note.item.symbols && !note.item.symbols->isEmpty())
        column->addWidget(wrapping(new StyledLabel(note.item.symbols->join(u" \u00b7 "_s), briefSymbolsFont,
                                                   StyledLabel::role(&Palette::dim), lines),
                                   2));
    return lines;
}

#include "moc_dependency_brief.cpp"
