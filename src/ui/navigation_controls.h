#pragma once

#include "model/raw_text_enum.h"
#include "ui/section_toggle.h"
#include "ui/segment_track.h"

#include <functional>

// The controls that steer a bench window, bound to the enumerations of its
// window state: the section toggle, the planning section's view toggle and the
// stack section's tabs. The window state owns the values; these helpers turn
// a click into a write of the clicked case and show a case set from outside.
namespace NavigationControls {

// A segment track over every case of E in order, each labelled with its raw
// text in capitals, without badges. The view toggle and the stack tabs are
// made this way.
template <RawTextEnum E> SegmentTrack* makeCaseToggle(E selected, std::function<void(E)> write, QWidget* parent)
{
    auto* track = new SegmentTrack(parent);
    QList<SegmentTrack::Segment> segments;
    for (E value : allCases<E>())
        segments.append({rawText(value).toUpper(), std::nullopt});
    track->setSegments(segments);
    track->setSelectedIndex(int(allCases<E>().indexOf(selected)));
    QObject::connect(track, &SegmentTrack::segmentClicked, track,
                     [write = std::move(write)](int index) { write(allCases<E>().at(index)); });
    return track;
}

template <RawTextEnum E> void showCase(SegmentTrack& track, E selected)
{
    track.setSelectedIndex(int(allCases<E>().indexOf(selected)));
}

// The section toggle over the three cases of a section enumeration, in its
// declaration order (planning, code, stack), each shown with its `label`.
template <RawTextEnum E> void showSection(SectionToggle& toggle, E selected, const QList<E>& marked)
{
    const QList<E> cases = allCases<E>();
    QStringList labels;
    for (E value : cases)
        labels.append(label(value));
    toggle.setLabels(labels);
    QList<int> indexes;
    for (E value : marked)
        indexes.append(int(cases.indexOf(value)));
    toggle.setSelectedIndex(int(cases.indexOf(selected)));
    toggle.setMarkedIndexes(indexes);
}

template <RawTextEnum E>
SectionToggle* makeSectionToggle(E selected, const QList<E>& marked, std::function<void(E)> write, QWidget* parent)
{
    auto* toggle = new SectionToggle(parent);
    showSection(*toggle, selected, marked);
    QObject::connect(toggle, &SectionToggle::segmentClicked, toggle,
                     [write = std::move(write)](int index) { write(allCases<E>().at(index)); });
    return toggle;
}

// Runs `action` for Ctrl+= (and nothing else held: not Shift, not Alt, not
// Meta), anywhere in the application, and swallows the key. Installed once per
// process; later calls install nothing.
void monitorCommandEquals(std::function<void()> action);

} // namespace NavigationControls
