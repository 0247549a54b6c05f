#pragma once

#include "terminal/terminal_find.h"
#include "terminal/terminal_wheel.h"
#include "ui/kit_widget.h"
#include "ui/look.h"

#include <QClipboard>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTimer>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "terminal/terminal.h"

class TerminalFindBar;

// The terminal host: shows a long-lived terminal and types into it: paints its
// grid and the scrollback above it in the kit's monospaced face, sends keys,
// pastes, mouse and wheel reports as the program asked for them, selects and
// copies text, and finds text in the scrollback. The terminal outlives the view; a view of a terminal that is
// gone stays blank.
class TerminalView : public KitWidget {
    Q_OBJECT

public:
    // How far a pane sets the view in from its leading edge, so the first
    // column's text does not touch the pane's side.
    static constexpr int leadingInset = 10;

    // What the view draws with.
    struct Style {
        QFont font;
        QColor background;
        QColor foreground;
        QColor caret;
        QColor selection;
        // The colours programs name by number 0 to 15.
        std::array<QColor, 16> numbered;

        // The terminal panel's: the kit's monospaced face at 12 points times
        // the text scale, on the panel colour, the selection in the accent,
        // lighter on the light theme, and the look's numbered colours.
        static Style of(const Look& look);
        friend bool operator==(const Style&, const Style&) = default;
    };

    // Below this the grid keeps its last size and the view clips it.
    static constexpr QSize leastFitted{160, 80};

    explicit TerminalView(Terminal* terminal, QWidget* parent = nullptr);

    Terminal* terminal() const { return m_terminal; }
    // A style of the caller's; without one the view follows its look.
    void setStyle(const Style& style);
    Style style() const;
    QSizeF cellSize() const;
    // Lines scrolled back from the bottom into the scrollback. While the
    // view is scrolled back, output holds it still on the lines it shows.
    int scrolledBack() const { return m_scrolledBack; }
    // The mark that there is more below, at the bottom of a view scrolled
    // back; a click on it, Shift+End or a typed key go back to the bottom.
    // Empty at the bottom.
    QRectF moreBelowMark() const;
    // The selected text, empty when nothing is selected.
    QString selectedText() const;
    void copySelection() const;

    // Whether the key goes to the terminal `receiver` is, before any of the
    // app's shortcuts and key filters: false for a receiver that is none.
    static bool keepsKey(const QObject* receiver, const QKeyEvent& event);
    // Whether `receiver` is a terminal handing a Ctrl+Shift key on to the
    // app without its Shift just now: false for a receiver that is none.
    static bool passesKeyOn(const QObject* receiver);

    // Finds text in the scrollback and on the screen (Ctrl+Shift+F): the
    // find bar over the view, none for a view of no terminal.
    TerminalFindBar* findBar() const { return m_findBar; }
    void openFind();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A place in the text that stays put while lines scroll: the column, and
    // the line counted from the first line the terminal ever had.
    struct Place {
        int column = 0;
        std::int64_t line = 0;
        friend auto operator<=>(const Place&, const Place&) = default;
    };
    void fitGrid();
    // What the view does once the screen changed: it holds its place in the
    // scrollback, and lets go of a selection whose text changed under it.
    void followScreen();
    void setScrolledBack(int lines);
    // Types what the clipboard or the selection holds, as a paste.
    void paste(QClipboard::Mode mode);
    void paintMoreBelow(QPainter& painter) const;
    // The program rang the bell: the desktop is told, and the screen washed
    // over for a moment.
    void ring();
    // The screen line and column under a point of the view.
    QPoint gridPoint(QPointF point) const;
    Place place(QPoint grid) const;
    int screenLine(const Place& place) const;
    bool reportsMouse(const QMouseEvent* event) const;
    void paintLine(QPainter& painter, const Style& style, int row, int line) const;
    // The matches of the find bar's text on a line, the one shown the
    // strongest.
    void paintFound(QPainter& painter, const Style& style, int row, int line) const;
    // Tells the bar where the find stands, and scrolls the match shown into
    // view.
    void showFound();
    // The screen changed while the bar is open: the matches are looked for
    // again, at most once a frame, the one shown kept where it still is.
    void refreshFound();
    bool isSelected(int line, int column) const;

    QPointer<Terminal> m_terminal;
    std::optional<Style> m_style;
    std::optional<TerminalFind> m_find;
    TerminalFindBar* m_findBar = nullptr;
    TerminalWheel m_wheel;
    int m_scrolledBack = 0;
    // Lines the terminal had above its screen at the last change, counting
    // those dropped from the scrollback.
    std::uint64_t m_linesAbove = 0;
    std::optional<Place> m_anchor;
    std::optional<Place> m_head;
    // The text selected when the selection was made.
    QString m_selection;
    int m_pressedButton = 0;
    // While a key is passed on to the app as its own: whether it came back
    // because no key of the app took it.
    bool m_passingOn = false;
    bool m_cameBack = false;
    QTimer m_frame;
    // Lines above the screen as the frame began, for telling a flood.
    std::uint64_t m_linesAtFrame = 0;
    // When the last key or paste went to the program.
    std::chrono::steady_clock::time_point m_inputAt;
    // Until when the bell's wash shows.
    std::chrono::steady_clock::time_point m_bellUntil;
    // Whether the screen changed since the frame began.
    bool m_changedInFrame = false;
};
