#pragma once

#include "terminal/escape_guard.h"
#include "terminal/scrolled_line.h"
#include "terminal/soft_wraps.h"
#include "terminal/terminal_rewrap.h"
#include "terminal/terminal_cell.h"
#include "terminal/terminal_modes.h"

#include <QByteArrayView>
#include <QObject>
#include <QPoint>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

struct VTerm;
class TerminalGrid;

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

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int scrollbackSize() const { return int(m_scrollback.size()); }
    // How many lines ever left the scrollback's far end, so that a place in
    // the text can be kept while lines keep scrolling.
    std::uint64_t droppedLines() const { return m_dropped; }
    TerminalCell cell(int line, int column) const;
    // A line's text, blanks at its end left out.
    QString lineText(int line) const;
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

Q_SIGNALS:
    // The grid, the cursor or the scrollback changed; emitted once per write.
    void changed();
    void titleChanged(const QString& title);
    // The program rang the bell (BEL outside a string).
    void bell();

private:
    struct StyleHash {
        std::size_t operator()(const TerminalStyle& style) const;
    };
    friend struct TerminalScreenCallbacks;

    // The engine's cell types have no names to declare here; these take
    // its cells.
    TerminalCell fromVterm(const void* cell) const;
    TerminalStyle styleOf(const void* cell) const;
    std::uint16_t styleIndex(const TerminalStyle& style);
    // Frees the styles no scrolled line uses any more, for new ones.
    void collectStyles();
    enum class LineEnd : std::uint8_t { broken, runsOn };
    // A row of the grid as the scrollback keeps it.
    ScrolledLine packLine(int row, LineEnd end);
    void pushLine(int row);
    // The engine's cells of a scrolled line, `columns` of them.
    void unpackLine(const ScrolledLine& line, int columns, void* cells) const;
    void setProperty(int property, const void* value);
    void feedEngine(QByteArrayView bytes);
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

    EscapeGuard m_guard;
    // The last write as the engine takes it, its room kept for the next.
    QByteArray m_guarded;
    VTerm* m_vterm;
    int m_rows;
    int m_columns;
    std::unique_ptr<TerminalGrid> m_grid;
    std::size_t m_scrollbackLimit;
    std::deque<ScrolledLine> m_scrollback;
    SoftWraps m_wraps;
    std::uint64_t m_dropped = 0;
    std::vector<TerminalStyle> m_styles;
    std::unordered_map<TerminalStyle, std::uint16_t, StyleHash> m_styleIndex;
    std::size_t m_lastStyle = 0;
    std::vector<std::uint16_t> m_freeStyles;
    // droppedLines() at the last collection of styles, if any.
    std::optional<std::uint64_t> m_droppedAtCollection;
    // While the grid is laid out again, its rows join the scrollback whole,
    // before it is cut to its limit.
    bool m_reflowing = false;
    // The main screen's rows as they were when the alternate screen first
    // changed size, and their width, until the program leaves it.
    struct KeptScreen {
        std::vector<ScrolledLine> lines;
        int columns = 0;
    };
    std::optional<KeptScreen> m_keptMain;
    // The main screen's cursor (column, row) as the alternate screen was
    // shown; the engine cuts the one it saves to a grid made smaller.
    QPoint m_mainCursor;
    // Where the engine last put a character (column, row), which a mark
    // held back by the guard joins.
    QPoint m_lastGlyph;
    std::function<void(QByteArrayView)> m_output;
    TerminalModes m_modes;
    QString m_title;
    bool m_damaged = false;
};
