#pragma once

#include "gate/file_row.h"
#include "ui/kit_widget.h"

#include <QList>

class GateViewState;
class QVBoxLayout;
class QuietScroll;
class StyledLabel;

// The left column of the gate: how many files are read of how many, and one
// row per changed file. A click on a row shows that file; whenever the shown
// file changes, its row glides to the middle of the list.
class GateFilesColumn : public KitWidget {
    Q_OBJECT
public:
    explicit GateFilesColumn(GateViewState& state, QWidget* parent = nullptr);

    QList<FileRow*> rows() const { return m_rows; }
    QuietScroll* scroll() const { return m_scroll; }
    // "2 of 5".
    QString countText() const;
    // Where the list scrolls to for a row centred in it.
    int centredOffset(int index) const;

private:
    void refresh();
    QList<FileRow::State> rowStates() const;
    void scrollToSelection();

    GateViewState& m_state;
    StyledLabel* m_count = nullptr;
    QuietScroll* m_scroll = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    QList<FileRow*> m_rows;
    int m_shownSelection = 0;
};
