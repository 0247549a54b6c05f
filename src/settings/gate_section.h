#pragma once

#include <QWidget>

class AppWide;
class SegmentTrack;
class StyledLabel;

// The review gate's two app-wide policies: how it merges, and how long a
// change sits before it may be merged. A click stores the choice and stamps
// the time of it; the sentence under each choice follows the stored value,
// also one no segment stands for.
class GateSection : public QWidget {
    Q_OBJECT
public:
    // The cooling-off hours offered, in screen order.
    static constexpr int coolingChoices[] = {0, 1, 2, 4, 8, 24};

    explicit GateSection(AppWide& wide, QWidget* parent = nullptr);

    SegmentTrack& methodChoice() const { return *m_method; }
    SegmentTrack& coolingChoice() const { return *m_cooling; }
    StyledLabel& methodNote() const { return *m_methodNote; }
    StyledLabel& coolingNote() const { return *m_coolingNote; }

private:
    void refresh();

    AppWide& m_wide;
    SegmentTrack* m_method;
    StyledLabel* m_methodNote;
    SegmentTrack* m_cooling;
    StyledLabel* m_coolingNote;
};
