/*
 * Turns a project's package counts into one line of figures and words. content() makes the
 * decisions without touching a widget: it picks one of three forms and the items to show. build()
 * then turns that result into labels, once, from the constructor. Nothing updates a line
 * afterwards, so new counts need a new widget.
 */
#include "stackview/severity_summary.h"

#include "stack/stack_color.h"
#include "ui/flow_row.h"
#include "ui/font_faces.h"
#include "ui/styled_label.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QColor severityFaded(QColor colour, double opacity)
{
    return StackColor::faded(colour, opacity);
}

} // namespace

SeveritySummary::Content SeveritySummary::content(const ProjectRollup& rollup, RepoBacked repoBacked, QColor ink)
{
    const int behind = rollup.major + rollup.minor + rollup.patch;
    // Asks for at least one current package, so a project with no packages does not claim to be
    // current; it falls through to "Nothing outstanding".
    if (behind == 0 && rollup.skipped == 0 && rollup.pending == 0 && rollup.current > 0)
        return {Form::everythingCurrent, {}};
    // With nothing known to be behind, only the checking is shown, and any skipped packages go
    // unmentioned until it ends.
    if (behind == 0 && rollup.pending > 0) {
        const QString words = (rollup.pending == 1 ? u"package"_s : u"packages"_s) + u" checking…"_s;
        return {Form::checking,
                {{QString::number(rollup.pending), StackColor::stackSlate, words, StackColor::stackSlate}}};
    }
    QList<Item> items;
    // Reached only with nothing pending, so a project with 3 skipped reads "Nothing outstanding"
    // and then "3 skipped".
    if (behind == 0)
        items.append({u"Nothing"_s, StackColor::stackGreen, u"outstanding"_s, ink});
    if (rollup.ready >= 1)
        items.append({QString::number(rollup.ready), StackColor::stackGreen, u"ready"_s, ink});
    if (rollup.blocked >= 1)
        items.append({QString::number(rollup.blocked), StackColor::stackRed, u"blocked"_s, ink});
    // What is behind but neither ready nor blocked. With 5 behind, 2 ready and 1 blocked, 2 are
    // left "to check", or "behind" without a repository. A result below one adds no item.
    if (const int unchecked = behind - rollup.ready - rollup.blocked; unchecked >= 1)
        items.append({QString::number(unchecked), StackColor::stackSlate,
                      repoBacked == RepoBacked::yes ? u"to check"_s : u"behind"_s, ink});
    if (rollup.skipped >= 1)
        items.append(
            {QString::number(rollup.skipped), severityFaded(ink, 0.65), u"skipped"_s, severityFaded(ink, 0.45)});
    // Something is behind whenever this item appears, as the checking form above has already taken
    // the other case.
    if (rollup.pending >= 1)
        items.append({QString::number(rollup.pending), StackColor::stackSlate, u"checking…"_s, StackColor::stackSlate});
    return {Form::counts, items};
}

SeveritySummary::SeveritySummary(const ProjectRollup& rollup, RepoBacked repoBacked, QColor ink, QWidget* parent)
    : KitWidget(parent), m_rollup(rollup), m_repoBacked(repoBacked), m_ink(ink)
{
    build();
}

void SeveritySummary::build()
{
    const Content shown = content(m_rollup, m_repoBacked, m_ink);
    if (shown.form == Form::everythingCurrent) {
        // The layout is installed on the widget itself, and a widget holds one layout, so build()
        // must run only once.
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        // A private-use character that has its picture only in the icon font, so the two must
        // change together.
        auto* check = new StyledLabel(QString(QChar(0xF00C)), GSFont{QString::fromLatin1(FontFaces::iconSolid), 10},
                                      StyledLabel::fixed(StackColor::stackGreen), this);
        check->setAccessibleName(QString());
        row->addWidget(check);
        row->addWidget(new StyledLabel(u"Everything current"_s, GSFont::small, StyledLabel::fixed(StackColor::stackGreen), this));
        row->addStretch(1);
        return;
    }
    auto* flow = new FlowRow(12, this);
    for (const Item& item : shown.items) {
        // A figure and its words share one widget, so the flow handles them as a unit; they sit 4
        // apart, against the 12 given to the flow.
        auto* pair = new QWidget(this);
        auto* row = new QHBoxLayout(pair);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new StyledLabel(item.figure, GSFont::small, StyledLabel::fixed(item.figureColour), pair));
        row->addWidget(new StyledLabel(item.words, GSFont::small, StyledLabel::fixed(item.wordsColour), pair));
        flow->addWidget(pair);
    }
}

#include "moc_severity_summary.cpp"
