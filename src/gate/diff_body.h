#pragma once

#include "gate/diff_mode.h"
#include "gate/gate_file.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class DiffBodyCanvas;
class DiffBodyNoticeView;
class QStackedLayout;
class QuietScroll;

// One changed file of the change under review, in the gate's diff column: its
// hunks in one column or side by side, with line numbers, syntax colours and
// the scroller's marks of added and removed runs; or, for a file whose patch
// the forge left out, a notice that says why. Theme, palette and text scale
// come from the window's look.
class DiffBody : public QWidget {
    Q_OBJECT
public:
    struct Input {
        GateFile file;
        DiffMode mode = DiffMode::unified;
        // The forge's name as sentences name it: "GitHub" or "GitLab".
        QString forge;
        // The line numbers of this file that carry a note.
        QSet<qint64> notedLines;
        // Starts a note on a line; empty shows no note markers.
        std::function<void(qint64 line)> onNote;
    };

    explicit DiffBody(QWidget* parent = nullptr);

    // Shows the inputs. The scroll position and the colours stay while the
    // file's id does; another file starts at the top and is coloured afresh.
    void setInput(Input input);
    const Input& input() const { return m_input; }

    DiffBodyCanvas* canvas() const { return m_canvas; }
    QuietScroll* scroll() const { return m_scroll; }
    DiffBodyNoticeView* notice() const { return m_notice; }
    bool showsNotice() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void colour();

    Input m_input;
    QStackedLayout* m_pages;
    QuietScroll* m_scroll;
    DiffBodyCanvas* m_canvas;
    DiffBodyNoticeView* m_notice;
};
