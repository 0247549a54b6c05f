#pragma once

#include "terminal/engine_feed.h"
#include "terminal/rewrap_lines.h"
#include "terminal/scrolled_line.h"
#include "terminal/soft_wraps.h"
#include "terminal/terminal_cell.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_scrollback.h"

#include <QByteArrayView>
#include <QObject>
#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct VTerm;
class TerminalGrid;
class TerminalStyles;

// The emulator of one terminal: it takes the bytes a program writes, keeps the
// grid and the lines scrolled off its top, and turns keys, pastes and mouse
// reports into the bytes the program reads, handed to the output function.
// It paints nothing and owns no process, so a view shows it and a test reads
// it the same way.
//
// Lines are numbered from the top of the screen: 0 … rows − 1 on the screen,
// −1 … −scrollbackSize() for the lines above it, −1 the newest of those.
class TerminalScreen : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultScrollback = 10'000;
    // A wide character takes two columns; on a narrower grid the engine
    // writes past its line.
    static constexpr int leastColumns = 2;

    TerminalScreen(int rows, int columns, int scrollbackLimit = defaultScrollback, QObject* parent = nullptr);
    ~TerminalScreen() override;

    // Where the bytes for the program go (keys, pastes, answers to queries).
    void setOutput(std::function<void(QByteArrayView)> output);
    // Bytes the program wrote.
    void write(QByteArrayView bytes);
    void resize(int rows, int columns);

    int rows() const;
    int columns() const;
    int scrollbackSize() const { return int(m_scrollback.lines().size()); }
    // How many lines ever left the scrollback's far end, so that a place in
    // the text can be kept while lines keep scrolling.
    std::uint64_t droppedLines() const { return m_scrollback.dropped(); }
    // A line's number counted from the first line the terminal ever had,
    // which stays while lines scroll, and the line it numbers now.
    std::int64_t countedLine(int line) const { return std::int64_t(droppedLines()) + scrollbackSize() + line; }
    int lineCounted(std::int64_t counted) const
    {
        return int(counted - std::int64_t(droppedLines()) - scrollbackSize());
    }
    TerminalCell cell(int line, int column) const;
    // Whether the line is shown at twice the width (DECDWL): its cells up to
    // half the columns take the whole line.
    bool doubleWidth(int line) const;
    // Which half of a line of double height (DECDHL) the line shows, if any.
    ScrolledLine::Height height(int line) const;
    // A line's text, blanks at its end left out.
    QString lineText(int line) const;
    // Whether the text ran on past the line's right edge into the next.
    bool runsOn(int line) const;
    // A line's text as it shows, blanks as spaces, up to the last cell it
    // keeps, with the column each of its code units shows in.
    struct ShownText {
        QString text;
        std::vector<int> columns;
    };
    ShownText shownText(int line) const;
    // The text between two places (line, column), both included, as a
    // selection copies it: lines joined by line feeds, and a line that the
    // text wrapped at the margin joined to the next as it stands.
    QString text(QPoint from, QPoint to) const;
    // Column (x) and line (y) of the cursor.
    QPoint cursor() const;
    TerminalModes modes() const { return m_modes; }
    QString title() const { return m_title; }

    // A key pressed with the modifiers; `text` is what it types, if anything.
    void sendKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
    // Text pasted: between the bracketed-paste marks when the program asked
    // for them.
    void paste(const QString& text);
    // Mouse reports at a zero-based line and column on the screen; buttons
    // are xterm's: 1 to 3, and 4 and 5 for the wheel.
    void mouseMove(int line, int column, Qt::KeyboardModifiers modifiers);
    enum class Press { up, down };
    void mouseButton(int button, Press press, Qt::KeyboardModifiers modifiers);
    // The view showing the terminal took or lost the keys: the program
    // hears of it (CSI I, CSI O) when it asked to (CSI ? 1004 h).
    enum class Focus { in, out };
    void focusChanged(Focus focus);

Q_SIGNALS:
    // The grid, the cursor or the scrollback changed; emitted once per write.
    void changed();
    void titleChanged(const QString& title);
    // The program rang the bell (BEL outside a string).
    void bell();

private:
    friend struct TerminalScreenCallbacks;

    // The grid, its pen made styles first if it changed.
    TerminalGrid& penned();
    void applyPen();
    // Frees the styles and the characters with marks that no cell uses any
    // more, for new ones.
    void collectUnused();
    // Whether the screen is in reverse video, which only the grid's rows take.
    enum class Video : std::uint8_t { normal, reverse };
    // A cell of a row of the grid or of a scrolled line as it is shown.
    TerminalCell shownCell(const ScrolledLine& line, int column, Video video) const;
    // A line of the grid or of the scrollback; none past either's end.
    const ScrolledLine* shownLine(int line) const;
    enum class LineEnd : std::uint8_t { broken, runsOn };
    // A row of the grid made a line as the scrollback keeps it.
    ScrolledLine keptLine(const ScrolledLine& row, LineEnd end);
    void pushLine(int row);
    // A run of ASCII that prints as it stands, after the engine's bytes in
    // `out`: its first character through the engine with those, which
    // settles a wrap waiting at the margin; those after it up to the column
    // before the margin written here; and, left in `out`, the move of the
    // engine's cursor past them and the rest, the last character among
    // them, which the engine takes with what follows the run, so that marks
    // after it join it even at the margin.
    void printPlain(QByteArrayView run, QByteArray& out);
    // The engine waits at the margin on the character it put last, to wrap
    // before the next one.
    bool wrapPending() const;
    void setProperty(int property, const void* value);
    void reflow(int rows, int columns);
    // Lays the scrollback out again at `columns` if it is not at `laidOut`,
    // and shows its last lines, the one of `place` among them, on the grid
    // of the new size, with the cursor at `place`.
    void layOut(int rows, int columns, int laidOut, RewrapPlace place);
    // Packs the main screen's rows, once, before a resize while the
    // alternate screen shows cuts them.
    void keepMainScreen();
    // The program left the alternate screen: the main screen's rows kept
    // are laid out at the grid's width now.
    void restoreMainScreen();
    enum class Region : std::uint8_t { kept, reset };
    void keepCursorOnGrid(Region region);
    // Puts the engine's cursor at (row, column), cancelling a sequence cut
    // by the move.
    void placeCursor(int row, int column, Region region);

    VTerm* m_vterm;
    EngineFeed m_feed;
    std::unique_ptr<TerminalGrid> m_grid;
    std::unique_ptr<TerminalStyles> m_styles;
    TerminalScrollback m_scrollback;
    SoftWraps m_wraps;
    // The main screen while the alternate screen shows: its cursor (column,
    // row) as the alternate screen was shown, as the engine cuts the one it
    // saves to a grid made smaller; and its rows as they were when the
    // alternate screen first changed size, and their width, until the
    // program leaves it.
    struct KeptScreen {
        std::vector<ScrolledLine> lines;
        int columns = 0;
    };
    struct MainScreen {
        QPoint cursor;
        std::optional<KeptScreen> kept;
    };
    MainScreen m_main;
    // Where the engine last put a character (column, row), which a mark
    // held back by the guard joins.
    QPoint m_lastGlyph;
    std::function<void(QByteArrayView)> m_output;
    TerminalModes m_modes;
    QString m_title;
    bool m_damaged = false;
};
