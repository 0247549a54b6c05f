/*
 * Offers the merge method and the cooling-off hours as two segmented tracks, each with a sentence
 * that spells out the stored choice. A click only writes to AppWide. What the section shows comes
 * back through AppWide's changed signal, which leads to refresh(), where both values are read
 * again. A change made elsewhere therefore shows in the same way as one made here.
 */
#include "settings/gate_section.h"

#include "app/app_wide.h"
#include "settings/choice_segments.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"

#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

QString methodWords(MergeMethod method)
{
    switch (method) {
    case MergeMethod::squash:
        return QStringLiteral("One commit on the base branch, whatever the branch did to get there. Its message says "
                              "who read it, at which commit.");
    case MergeMethod::merge:
        return QStringLiteral("Keeps every commit and adds a merge commit \u2014 the branch stays visible in the "
                              "history. The merge commit says who read it, at which commit.");
    case MergeMethod::rebase:
        return QStringLiteral("Replays each commit onto the base with no merge commit. Refused if they do not apply "
                              "cleanly. With no merge commit, the read isn't written into the history.");
    }
    // Reached only by a value that none of the cases names, which gets an empty sentence. Leaving
    // out a default lets a compiler that checks switches over enums point out a method added
    // later.
    return {};
}

QString coolingWords(int hours)
{
    if (hours == 0)
        return QStringLiteral("No wait. The gate still asks you to read every file before it will merge.");
    if (hours == 1)
        return QStringLiteral(
            "A change has to sit for an hour before the gate will merge it. You can read it the moment it opens.");
    // Takes any other number, also one the segments do not offer: a stored 3 reads "sit for 3
    // hours".
    return QStringLiteral("A change has to sit for %1 hours before the gate will merge it. You can read it the "
                          "moment it opens.")
        .arg(hours);
}

QWidget* choiceGroup(const QString& label, SegmentTrack* track, StyledLabel* note)
{
    auto* group = new QWidget;
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionHeading(label));
    column->addWidget(track, 0, Qt::AlignLeft);
    column->addWidget(note);
    track->setAccessibleName(label);
    return group;
}

} // namespace

GateSection::GateSection(AppWide& wide, QWidget* parent)
    : QWidget(parent), m_wide(wide), m_method(new SegmentTrack), m_methodNote(SettingsText::note({})),
      m_cooling(new SegmentTrack), m_coolingNote(SettingsText::note({}))
{
    setObjectName(QStringLiteral("gate-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(new SectionHeading(QStringLiteral("THE REVIEW GATE")));
    column->addWidget(choiceGroup(QStringLiteral("MERGE METHOD"), m_method, m_methodNote));
    column->addWidget(choiceGroup(QStringLiteral("COOLING OFF"), m_cooling, m_coolingNote));

    // choiceSegments(), choiceAt() and choiceIndex() must agree on one order of methods, since the
    // track knows a choice only by its index.
    m_method->setSegments(choiceSegments<MergeMethod>());
    // The segments are appended in the order of coolingChoices, so a segment's index is also its
    // index in that array. The 0 at index 0 reads "OFF", the 4 at index 3 reads "4H".
    QList<SegmentTrack::Segment> hours;
    for (int value : coolingChoices)
        hours.append({value == 0 ? QStringLiteral("OFF") : QStringLiteral("%1H").arg(value), std::nullopt});
    m_cooling->setSegments(hours);

    connect(m_method, &SegmentTrack::segmentClicked, this,
            [this](int index) { m_wide.setMergeMethod(choiceAt<MergeMethod>(index)); });
    // The index goes straight into the array with no range check, which holds as long as the track
    // has exactly one segment for each entry. Clicking index 4 stores 8 hours.
    connect(m_cooling, &SegmentTrack::segmentClicked, this,
            [this](int index) { m_wide.setCoolingHours(coolingChoices[index]); });
    connect(&m_wide, &AppWide::changed, this, [this](AppWide::Field field) {
        if (field == AppWide::Field::mergeMethod || field == AppWide::Field::coolingHours)
            refresh();
    });
    // The signal tells only of later changes, so the first values are put in here.
    refresh();
}

void GateSection::refresh()
{
    m_method->setSelectedIndex(choiceIndex(m_wide.mergeMethod()));
    m_methodNote->setText(methodWords(m_wide.mergeMethod()));
    // A stored 24 is found at index 5 and selects the last segment. A stored 3 is not found and
    // gives -1, which stands for no segment, while the sentence below still names the 3 hours.
    const auto* found = std::ranges::find(coolingChoices, m_wide.coolingHours());
    m_cooling->setSelectedIndex(found == std::end(coolingChoices) ? -1 : int(found - std::begin(coolingChoices)));
    m_coolingNote->setText(coolingWords(m_wide.coolingHours()));
}

#include "moc_gate_section.cpp"
