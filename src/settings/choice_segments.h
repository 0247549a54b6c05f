#pragma once

#include "model/raw_text_enum.h"
#include "ui/segment_track.h"

#include <QList>

// The segments of a settings choice: each case's raw text in capitals, in
// declaration order, which is the order on screen.
template <RawTextEnum E> QList<SegmentTrack::Segment> choiceSegments()
{
    QList<SegmentTrack::Segment> segments;
    for (const RawTextCase<E>& entry : RawTexts<E>::cases)
        segments.append({QString::fromLatin1(entry.raw).toUpper(), std::nullopt});
    return segments;
}

// The case at a position of that order.
template <RawTextEnum E> E choiceAt(int index)
{
    return RawTexts<E>::cases[std::size_t(index)].value;
}

// The position of a case in that order.
template <RawTextEnum E> int choiceIndex(E value)
{
    for (std::size_t i = 0; i < RawTexts<E>::cases.size(); ++i)
        if (RawTexts<E>::cases[i].value == value)
            return int(i);
    return -1;
}
