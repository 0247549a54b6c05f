#pragma once

#include <QWidget>

class AppWide;
class SegmentTrack;
class StyledLabel;

// The theme (dark, light, or the desktop's) and the tint of every window. A
// click stores the choice and every window takes the new palette at once.
class AppearanceSection : public QWidget {
    Q_OBJECT
public:
    explicit AppearanceSection(AppWide& wide, QWidget* parent = nullptr);

    SegmentTrack& themeChoice() const { return *m_theme; }
    SegmentTrack& tintChoice() const { return *m_tint; }
    StyledLabel& autoNote() const { return *m_autoNote; }
    StyledLabel& tintNote() const { return *m_tintNote; }

private:
    void refresh();

    AppWide& m_wide;
    SegmentTrack* m_theme;
    StyledLabel* m_autoNote;
    SegmentTrack* m_tint;
    StyledLabel* m_tintNote;
};
