#pragma once

#include "ui/kit_widget.h"

class QVBoxLayout;
class QuietScroll;
class StyledLabel;

// The frame of a sidebar panel that lists rows: a quiet scroll over a column
// that starts at the top, and a note centred over it for when there is
// nothing to list.
class SidebarPanel : public KitWidget {
    Q_OBJECT

public:
    explicit SidebarPanel(QWidget* parent = nullptr);

    // The note over the list; hidden while the list has rows.
    StyledLabel& note();

protected:
    // The list's column; rows go in before its trailing stretch.
    QVBoxLayout& column() { return *m_column; }
    QuietScroll& scroll() { return *m_scroll; }
    // Shows `text` centred over the list, or hides the note.
    enum class NoteShown { no, yes };
    void setNote(const QString& text, NoteShown shown);

    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Brings the panel up to date with what changed, before a part of it is
    // read.
    virtual void freshen() {}

private:
    void placeNote();

    QuietScroll* m_scroll;
    QVBoxLayout* m_column;
    StyledLabel* m_note;
};
