#pragma once

#include "gate/diff_mode.h"
#include "ui/kit_widget.h"

#include <QSet>
#include <QString>

#include <optional>

class DiffBody;
class GateViewState;
class MarkReadButton;
class QHBoxLayout;
class SegmentTrack;
class StyledLabel;

// The middle of the gate: the selected file's path, the switch between one
// column and side by side, the button that marks the file read and moves on,
// and the file's diff. Without a selected file the diff area stays blank.
class GateDiffColumn : public KitWidget {
    Q_OBJECT
public:
    explicit GateDiffColumn(GateViewState& state, QWidget* parent = nullptr);

    DiffBody* body() const { return m_body; }
    MarkReadButton* markReadButton() const { return m_markRead; }
    QString shownPath() const;

private:
    struct Shown {
        QString fileID;
        DiffMode mode;
        QString forge;
        QSet<qint64> notedLines;
        bool finished;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    void refresh();

    GateViewState& m_state;
    StyledLabel* m_path = nullptr;
    SegmentTrack* m_modeSwitch = nullptr;
    QHBoxLayout* m_bar = nullptr;
    MarkReadButton* m_markRead = nullptr;
    DiffBody* m_body = nullptr;
    std::optional<Shown> m_shown;
};
