#include "terminal/terminal_screen.h"

#include "terminal/key_bytes.h"
#include "terminal/rewrap_lines.h"
#include "terminal/shown_screen.h"
#include "terminal/terminal_grid.h"
#include "terminal/terminal_styles.h"
#include "terminal/width_stand_ins.h"

#include <vterm.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <string>

// Asked for before every character; the pen changes far more rarely.
inline TerminalGrid& TerminalScreen::penned()
{
    if (!m_grid->penSet())
        applyPen();
    return *m_grid;
}

// The engine's callbacks reach the screen through this friend, so that the
// header needs none of the engine's types. The engine's state reports what
// the program does; the grid keeps the cells, and the lines that wrap and the
// lines that leave the top are read off the reports in their order.
struct TerminalScreenCallbacks {
    static TerminalScreen& of(void* user) { return *static_cast<TerminalScreen*>(user); }
    static void damage(TerminalScreen& screen, VTermRect rect)
    {
        screen.m_damaged = true;
        screen.m_wraps.written(wrapBlock(rect));
    }
    static void damageAll(TerminalScreen& screen)
    {
        damage(screen, VTermRect{0, screen.m_grid->rows(), 0, screen.m_grid->columns()});
    }
    static SoftWraps::Block wrapBlock(VTermRect rect)
    {
        return {rect.start_row, rect.end_row, rect.start_col, rect.end_col};
    }
    static int putGlyph(VTermGlyphInfo* glyph, VTermPos position, void* user)
    {
        return put(of(user), *glyph, position);
    }
    static int put(TerminalScreen& screen, const VTermGlyphInfo& glyph, VTermPos position)
    {
        if (!screen.penned().put(glyph, position))
            return 0;
        if (screen.m_feed.guard().repeatsMarks())
            screen.m_grid->addMarks(position.row, position.col, screen.m_feed.guard().repeatedMarks());
        screen.m_lastGlyph = {position.col, position.row};
        damage(screen, VTermRect{position.row, position.row + 1, position.col, position.col + glyph.width});
        return 1;
    }
    static int moveCursor(VTermPos position, VTermPos, int, void* user)
    {
        of(user).m_damaged = true;
        of(user).m_wraps.cursorMoved(position.row, position.col);
        return 1;
    }
    // A scroll moves the cells, lines leaving the top of the main screen
    // kept, and then blanks those left behind.
    static int scrollRect(VTermRect rect, int downward, int rightward, void* user)
    {
        vterm_scroll_rect(rect, downward, rightward, &moveCells, &eraseCells, user);
        // The engine's marks of lines of double width moved as the rows did;
        // those of the rows scrolled in it cleared without a report.
        const int rows = std::min(std::abs(downward), rect.end_row - rect.start_row);
        if (downward > 0)
            followLineInfo(of(user), rect.end_row - rows, rect.end_row);
        else if (downward < 0)
            followLineInfo(of(user), rect.start_row, rect.start_row + rows);
        return 1;
    }
    static void followLineInfo(TerminalScreen& screen, int first, int end)
    {
        VTermState* state = vterm_obtain_state(screen.m_vterm);
        for (int row = std::max(first, 0); row < std::min(end, screen.m_grid->rows()); ++row)
            setSize(screen, row, *vterm_state_get_lineinfo(state, row));
    }
    static void setSize(TerminalScreen& screen, int row, const VTermLineInfo& info)
    {
        screen.m_grid->setSize(row, info.doublewidth,
                               info.doubleheight == 1   ? ScrolledLine::Height::top
                               : info.doubleheight == 2 ? ScrolledLine::Height::bottom
                                                        : ScrolledLine::Height::single);
    }
    static int moveCells(VTermRect to, VTermRect from, void* user)
    {
        TerminalScreen& screen = of(user);
        TerminalGrid& grid = *screen.m_grid;
        if (!grid.alternate() && to.start_row == 0 && to.start_col == 0 && to.end_col == grid.columns())
            for (int row = 0; row < from.start_row; ++row)
                screen.pushLine(row);
        grid.move(to, from);
        screen.m_damaged = true;
        screen.m_wraps.moved(wrapBlock(to), wrapBlock(from));
        return 1;
    }
    static int eraseCells(VTermRect rect, int, void* user)
    {
        of(user).penned().erase(rect, TerminalGrid::Erase::all);
        damage(of(user), rect);
        return 1;
    }
    static int erase(VTermRect rect, int selective, void* user)
    {
        of(user).penned().erase(rect, selective ? TerminalGrid::Erase::unprotected : TerminalGrid::Erase::all);
        damage(of(user), rect);
        return 1;
    }
    static int setPenAttr(VTermAttr attribute, VTermValue* value, void* user)
    {
        of(user).m_styles->setPen(attribute, *value);
        of(user).m_grid->stalePen();
        return 1;
    }
    static int setTermProp(VTermProp property, VTermValue* value, void* user)
    {
        TerminalScreen& screen = of(user);
        // The other screen is blanked as it is shown; the main one is shown
        // again as it was.
        if (property == VTERM_PROP_ALTSCREEN) {
            screen.m_grid->switchScreen(value->boolean ? ShownScreen::alternate : ShownScreen::main);
            followLineInfo(screen, 0, screen.m_grid->rows());
            if (!value->boolean)
                damageAll(screen);
        } else if (property == VTERM_PROP_REVERSE) {
            screen.m_grid->setReverse(value->boolean);
            damageAll(screen);
        }
        screen.setProperty(property, value);
        return 1;
    }
    static int resize(int rows, int columns, VTermPos*, void* user)
    {
        of(user).penned().resize(rows, columns);
        return 1;
    }
    static int setLineInfo(int row, const VTermLineInfo* now, const VTermLineInfo* before, void* user)
    {
        if (now->doublewidth == before->doublewidth && now->doubleheight == before->doubleheight)
            return 1;
        // A line made double width shows only its left half; the right is
        // blanked.
        TerminalScreen& screen = of(user);
        const int columns = screen.m_grid->columns();
        setSize(screen, row, *now);
        damage(screen, VTermRect{row, row + 1, 0, now->doublewidth ? columns / 2 : columns});
        if (now->doublewidth)
            screen.penned().erase(VTermRect{row, row + 1, columns / 2, columns}, TerminalGrid::Erase::all);
        return 1;
    }
    static int bell(void* user)
    {
        Q_EMIT of(user).bell();
        return 1;
    }
    static void output(const char* bytes, size_t length, void* user)
    {
        auto* screen = static_cast<TerminalScreen*>(user);
        if (screen->m_output)
            screen->m_output(QByteArrayView(bytes, qsizetype(length)));
    }
};

namespace {

const VTermStateCallbacks stateCallbacks = {
    .putglyph = &TerminalScreenCallbacks::putGlyph,
    .movecursor = &TerminalScreenCallbacks::moveCursor,
    .scrollrect = &TerminalScreenCallbacks::scrollRect,
    .moverect = nullptr,
    .erase = &TerminalScreenCallbacks::erase,
    .initpen = nullptr,
    .setpenattr = &TerminalScreenCallbacks::setPenAttr,
    .settermprop = &TerminalScreenCallbacks::setTermProp,
    .bell = &TerminalScreenCallbacks::bell,
    .resize = &TerminalScreenCallbacks::resize,
    .setlineinfo = &TerminalScreenCallbacks::setLineInfo,
};

static_assert(EscapeGuard::engineMarks == VTERM_MAX_CHARS_PER_CELL - 1, "the guard holds back the marks the engine drops");

VTermModifier screenModifiers(Qt::KeyboardModifiers modifiers)
{
    int result = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        result |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        result |= VTERM_MOD_ALT;
    if (modifiers & Qt::ControlModifier)
        result |= VTERM_MOD_CTRL;
    return VTermModifier(result);
}

std::optional<VTermKey> screenKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VTERM_KEY_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VTERM_KEY_TAB;
    case Qt::Key_Backspace:
        return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape:
        return VTERM_KEY_ESCAPE;
    case Qt::Key_Up:
        return VTERM_KEY_UP;
    case Qt::Key_Down:
        return VTERM_KEY_DOWN;
    case Qt::Key_Left:
        return VTERM_KEY_LEFT;
    case Qt::Key_Right:
        return VTERM_KEY_RIGHT;
    case Qt::Key_Insert:
        return VTERM_KEY_INS;
    case Qt::Key_Delete:
        return VTERM_KEY_DEL;
    case Qt::Key_Home:
        return VTERM_KEY_HOME;
    case Qt::Key_End:
        return VTERM_KEY_END;
    case Qt::Key_PageUp:
        return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown:
        return VTERM_KEY_PAGEDOWN;
    default:
        break;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return VTermKey(VTERM_KEY_FUNCTION(qtKey - Qt::Key_F1 + 1));
    return std::nullopt;
}

} // namespace

TerminalScreen::TerminalScreen(int rows, int columns, int scrollbackLimit, QObject* parent)
    : QObject(parent), m_vterm(vterm_new(std::max(rows, 1), std::max(columns, leastColumns))),
      m_feed(m_vterm, [this](QByteArray& out, QByteArrayView run) { printPlain(run, out); }),
      m_grid(std::make_unique<TerminalGrid>(std::max(rows, 1), std::max(columns, leastColumns))),
      m_styles(std::make_unique<TerminalStyles>(vterm_obtain_state(m_vterm))),
      m_scrollback(std::size_t(std::max(scrollbackLimit, 0))),
      m_wraps(m_grid->rows(), m_grid->columns(), m_scrollback.lines())
{
    vterm_set_utf8(m_vterm, 1);
    vterm_output_set_callback(m_vterm, &TerminalScreenCallbacks::output, this);
    vterm_state_set_callbacks(vterm_obtain_state(m_vterm), &stateCallbacks, this);
    vterm_state_reset(vterm_obtain_state(m_vterm), 1);
    // The engine's saved cursor starts out black on black and hidden; a
    // program that brings one back without saving it gets the reset's.
    m_feed.feed("\x1b" "7");
}

TerminalScreen::~TerminalScreen()
{
    vterm_free(m_vterm);
}

int TerminalScreen::rows() const
{
    return m_grid->rows();
}

int TerminalScreen::columns() const
{
    return m_grid->columns();
}

void TerminalScreen::setOutput(std::function<void(QByteArrayView)> output)
{
    m_output = std::move(output);
}

void TerminalScreen::write(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    while (!bytes.isEmpty() || m_feed.guard().repeating()) {
        m_feed.guard().setWrapPending(wrapPending());
        const qsizetype taken = m_feed.feedGuarded(bytes, columns());
        // The alignment test fills the screen with E in the default colours.
        if (m_feed.guard().aligned()) {
            VTermScreenCell cell{};
            vterm_state_get_default_colors(vterm_obtain_state(m_vterm), &cell.fg, &cell.bg);
            const std::uint16_t erased = m_styles->index(m_styles->of(cell));
            cell.chars[0] = U'E';
            m_grid->restyle(m_styles->index(m_styles->of(cell)), erased);
        }
        // The alternate screen has no lines scrolled off of its own; those
        // of the main screen stay.
        const bool erased = m_feed.guard().erasesScrollback() && !m_modes.alternateScreen;
        if (erased) {
            m_scrollback.clear();
            m_damaged = true;
        }
        if (const QString mark = m_feed.guard().takeMark(); !mark.isEmpty()) {
            m_grid->addMarks(m_lastGlyph.y(), m_lastGlyph.x(), mark);
            m_damaged = true;
        }
        if (m_main.kept && !m_modes.alternateScreen)
            restoreMainScreen();
        keepCursorOnGrid(Region::kept);
        // A reset and an erased scrollback leave most styles and marked
        // characters unused at once: their room is given back then.
        if (erased || m_feed.guard().resets() || m_styles->collectionDue() || m_grid->clusters().collectionDue())
            collectUnused();
        bytes = bytes.sliced(taken);
    }
    if (std::exchange(m_damaged, false))
        Q_EMIT changed();
}

bool TerminalScreen::wrapPending() const
{
    // Past a character the cursor stands after it, but at the margin on it.
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(m_vterm), &position);
    return position.row == m_lastGlyph.y() && position.col >= m_lastGlyph.x() &&
           position.col < m_lastGlyph.x() + std::max(cell(m_lastGlyph.y(), m_lastGlyph.x()).width, 1);
}

void TerminalScreen::printPlain(QByteArrayView run, QByteArray& out)
{
    VTermState* state = vterm_obtain_state(m_vterm);
    out.append(run.first(1));
    m_feed.feed(out);
    out.resize(0);
    VTermPos position;
    vterm_state_get_cursorpos(state, &position);
    // Past the first character the engine waits at the margin only with
    // the cursor in the last column, and never before it.
    qsizetype written = 0;
    if (position.row >= 0 && position.row < rows() && position.col > 0) {
        const int width = vterm_state_get_lineinfo(state, position.row)->doublewidth ? columns() / 2 : columns();
        written = std::clamp(qsizetype(width - 1 - position.col), qsizetype(0), run.size() - 2);
    }
    if (written > 0) {
        const QByteArrayView direct = run.sliced(1, written);
        const qsizetype plain = penned().putRun(position.row, position.col, direct);
        if (plain > 0) {
            // Each character put ends what the one before it left waiting
            // at the margin: the last one's is what stays.
            const int last = position.col + int(plain) - 1;
            m_lastGlyph = {last, position.row};
            TerminalScreenCallbacks::damage(*this, VTermRect{position.row, position.row + 1, last, last + 1});
        }
        // Those over wide or marked characters, one at a time.
        std::uint32_t chars[2] = {0, 0};
        VTermGlyphInfo glyph{};
        glyph.chars = chars;
        glyph.width = 1;
        for (qsizetype at = plain; at < written; ++at) {
            chars[0] = static_cast<unsigned char>(direct[at]);
            TerminalScreenCallbacks::put(*this, glyph, VTermPos{position.row, position.col + int(at)});
        }
        char forward[16] = "\x1b[";
        char* end = std::to_chars(forward + 2, std::end(forward) - 1, written).ptr;
        *end++ = 'C';
        out.append(QByteArrayView(forward, end - forward));
    }
    out.append(run.sliced(1 + written));
}

void TerminalScreen::keepCursorOnGrid(Region region)
{
    // A grid made shorter can leave the engine's cursor above its top, and a
    // cursor saved before brought back below its end, where the next line
    // operation reads outside the grid. It is put back.
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(m_vterm), &position);
    if (region == Region::kept && position.row >= 0 && position.row < rows() && position.col >= 0 &&
        position.col <= columns())
        return;
    placeCursor(position.row, position.col, region);
}

void TerminalScreen::placeCursor(int row, int column, Region region)
{
    // A sequence cut by the move is cancelled, as the move would cut it.
    QByteArray back = "\x18";
    // The engine keeps a scroll region's top on a grid made shorter than it,
    // and its next scroll moves a negative number of lines; after a resize
    // the region is the whole grid again, as xterm makes it.
    if (region == Region::reset)
        back += "\x1b[r";
    back += "\x1b[" + QByteArray::number(std::clamp(row, 0, rows() - 1) + 1) + ';' +
            QByteArray::number(std::clamp(column, 0, columns() - 1) + 1) + 'H';
    m_feed.guard().cancel();
    m_feed.feed(back);
}

void TerminalScreen::resize(int rows, int columns)
{
    rows = std::max(rows, 1);
    columns = std::max(columns, leastColumns);
    if (rows == this->rows() && columns == this->columns())
        return;
    m_wraps.resizing();
    // A full-screen program on the other screen lays out its own grid
    // again; the main screen's rows wait aside, whole, for it to leave.
    if (m_modes.alternateScreen) {
        keepMainScreen();
        vterm_set_size(m_vterm, rows, columns);
        m_wraps.resized(rows, columns);
        keepCursorOnGrid(Region::reset);
    } else {
        reflow(rows, columns);
    }
    m_damaged = false;
    Q_EMIT changed();
}

void TerminalScreen::reflow(int rows, int columns)
{
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(m_vterm), &cursor);
    cursor.row = std::clamp(cursor.row, 0, this->rows() - 1);
    // The rows in use, the cursor's and any written below it, join the
    // scrollback, and all of it is laid out again at the new width.
    int last = cursor.row;
    for (int row = this->rows() - 1; row > cursor.row; --row) {
        if (!m_grid->blankFrom(row, 0)) {
            last = row;
            break;
        }
    }
    // Every row is written again as the grid is laid out, so they move whole.
    const int laidOut = this->columns();
    for (int row = 0; row <= last; ++row)
        m_scrollback.lines().push_back(keptLine(m_grid->row(row),
                                                row < last && m_wraps.runsOn(row) ? LineEnd::runsOn : LineEnd::broken));
    layOut(rows, columns, laidOut,
           RewrapPlace{.line = m_scrollback.lines().size() - 1 - std::size_t(last - cursor.row), .column = cursor.col});
}

void TerminalScreen::keepMainScreen()
{
    if (m_main.kept)
        return;
    KeptScreen kept{.columns = columns()};
    m_grid->switchScreen(ShownScreen::main);
    for (int row = 0; row < rows(); ++row) {
        const LineEnd end = row + 1 < rows() && m_wraps.mainRunsOn(row) ? LineEnd::runsOn : LineEnd::broken;
        kept.lines.push_back(keptLine(m_grid->row(row), end));
    }
    m_grid->switchScreen(ShownScreen::alternate);
    m_main.kept = std::move(kept);
}

void TerminalScreen::restoreMainScreen()
{
    KeptScreen kept = *std::exchange(m_main.kept, std::nullopt);
    m_wraps.resizing();
    // The cursor goes back where it was on the main screen, in the rows as
    // they were kept.
    const int row = std::clamp(m_main.cursor.y(), 0, int(kept.lines.size()) - 1);
    while (int(kept.lines.size()) > row + 1 && kept.lines.back().cells.empty())
        kept.lines.pop_back();
    const std::size_t first = m_scrollback.lines().size();
    std::ranges::move(kept.lines, std::back_inserter(m_scrollback.lines()));
    layOut(rows(), columns(), kept.columns,
           RewrapPlace{.line = first + std::size_t(row), .column = std::clamp(m_main.cursor.x(), 0, kept.columns)});
    m_damaged = true;
}

void TerminalScreen::layOut(int rows, int columns, int laidOut, RewrapPlace place)
{
    std::deque<ScrolledLine>& lines = m_scrollback.lines();
    // At the same width the lines stay as they are laid out.
    if (columns != laidOut)
        lines = rewrapLines(std::move(lines), columns, place);
    // The grid shows the last lines, and the cursor's line among them.
    std::size_t top = lines.size() > std::size_t(rows) ? lines.size() - std::size_t(rows) : 0;
    if (place.line < top) {
        top = place.line;
        lines.resize(top + std::size_t(rows));
    }
    vterm_set_size(m_vterm, rows, columns);
    // Rows below the last line are blank, in no pen.
    std::vector<bool> continues(std::size_t(rows), false);
    const ScrolledLine none;
    for (int row = 0; row < rows; ++row) {
        const std::size_t line = top + std::size_t(row);
        const ScrolledLine& shown = line < lines.size() ? lines[line] : none;
        m_grid->setRow(row, shown);
        continues[std::size_t(row)] = shown.continues;
    }
    lines.resize(top);
    m_wraps.laidOut(columns, std::move(continues));
    m_scrollback.cut();
    placeCursor(int(place.line - top), place.column, Region::reset);
    TerminalScreenCallbacks::followLineInfo(*this, 0, rows);
}

void TerminalScreen::applyPen()
{
    const TerminalStyles::Pen pen = m_styles->pen();
    m_grid->setPen(pen.written, pen.erased);
}

void TerminalScreen::collectUnused()
{
    TerminalStyles::Used styles = m_styles->unused();
    TerminalClusters::Used clusters = m_grid->clusters().unused();
    const auto useLine = [&](const ScrolledLine& line) {
        for (const PackedCell& cell : line.cells) {
            styles[cell.style] = 1;
            if (cell.combined)
                clusters[cell.character] = 1;
        }
    };
    std::ranges::for_each(m_scrollback.lines(), useLine);
    if (m_main.kept)
        std::ranges::for_each(m_main.kept->lines, useLine);
    m_grid->visit(useLine);
    m_styles->collect(styles);
    m_grid->clusters().collect(clusters);
    // The pen's styles may be among those freed.
    m_grid->stalePen();
}

ScrolledLine TerminalScreen::keptLine(const ScrolledLine& row, LineEnd end)
{
    // Blank cells at the end in the default background take no room; in a
    // line that runs on they are part of its text, which a resize joins.
    std::size_t used = row.cells.size();
    if (end == LineEnd::broken)
        while (used > 0 && row.cells[used - 1].character == 0 && row.cells[used - 1].width == 1 &&
               m_styles->at(row.cells[used - 1].style).has(TerminalStyle::defaultBackground))
            --used;
    // The line holds only the cells it uses, whatever the width of the grid.
    ScrolledLine line{.cells = std::vector<PackedCell>(row.cells.begin(), row.cells.begin() + std::ptrdiff_t(used)),
                      .continues = end == LineEnd::runsOn,
                      .doubleWidth = row.doubleWidth,
                      .height = row.height};
    // The screen shown in reverse video is kept as it shows.
    if (m_grid->reverse()) {
        for (PackedCell& cell : line.cells) {
            if (cell.character == 0 && cell.width != 0)
                continue;
            TerminalStyle style = m_styles->at(cell.style);
            style.flags ^= TerminalStyle::reverse;
            cell.style = m_styles->index(style);
        }
    }
    return line;
}

void TerminalScreen::pushLine(int row)
{
    const LineEnd end = m_wraps.pushed() ? LineEnd::runsOn : LineEnd::broken;
    if (m_scrollback.limit() == 0) {
        m_scrollback.push({});
        return;
    }
    m_scrollback.push(keptLine(m_grid->row(row), end));
    m_damaged = true;
}

TerminalCell TerminalScreen::shownCell(const ScrolledLine& line, int column, Video video) const
{
    if (column < 0 || column >= int(line.cells.size()))
        return {};
    const PackedCell& packed = line.cells[std::size_t(column)];
    TerminalCell result{.width = int(packed.width), .style = m_styles->at(packed.style)};
    // An erased cell takes only its background, in reverse video too.
    if (video == Video::reverse && (packed.character || packed.width == 0))
        result.style.flags ^= TerminalStyle::reverse;
    if (packed.combined) {
        const std::u32string& cluster = m_grid->clusters().at(packed.character);
        result.text = QString::fromUcs4(cluster.data(), qsizetype(cluster.size()));
    } else if (packed.character) {
        result.text = QString::fromUcs4(&packed.character, 1);
    }
    return WidthStandIns::shown(result);
}

bool TerminalScreen::doubleWidth(int line) const
{
    const ScrolledLine* shown = shownLine(line);
    return shown && shown->doubleWidth;
}

ScrolledLine::Height TerminalScreen::height(int line) const
{
    const ScrolledLine* shown = shownLine(line);
    return shown ? shown->height : ScrolledLine::Height::single;
}

const ScrolledLine* TerminalScreen::shownLine(int line) const
{
    if (line >= 0)
        return line < rows() ? &m_grid->row(line) : nullptr;
    const int index = scrollbackSize() + line;
    return index >= 0 ? &m_scrollback.lines()[std::size_t(index)] : nullptr;
}

TerminalCell TerminalScreen::cell(int line, int column) const
{
    const ScrolledLine* shown = shownLine(line);
    const Video video = line >= 0 && m_grid->reverse() ? Video::reverse : Video::normal;
    return shown ? shownCell(*shown, column, video) : TerminalCell{};
}

QString TerminalScreen::lineText(int line) const
{
    QString text = shownText(line).text;
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

bool TerminalScreen::runsOn(int line) const
{
    return m_wraps.runsOn(line);
}

TerminalScreen::ShownText TerminalScreen::shownText(int line) const
{
    ShownText shown;
    const ScrolledLine* kept = shownLine(line);
    if (!kept)
        return shown;
    const int end = std::min(int(kept->cells.size()), columns());
    shown.text.reserve(end);
    shown.columns.reserve(std::size_t(end));
    for (int column = 0; column < end; ++column) {
        const PackedCell& packed = kept->cells[std::size_t(column)];
        if (packed.width == 0)
            continue;
        // ASCII shows as it is kept, which is most of any text.
        if (!packed.combined && packed.character < 0x80) {
            shown.text += QChar(packed.character ? char16_t(packed.character) : u' ');
            shown.columns.push_back(column);
            continue;
        }
        const QString piece = shownCell(*kept, column, Video::normal).text;
        shown.text += piece.isEmpty() ? QStringLiteral(" ") : piece;
        shown.columns.insert(shown.columns.end(), std::size_t(std::max(piece.size(), qsizetype(1))), column);
    }
    return shown;
}

QString TerminalScreen::text(QPoint from, QPoint to) const
{
    if (std::pair(to.y(), to.x()) < std::pair(from.y(), from.x()))
        std::swap(from, to);
    QStringList lines;
    for (int line = from.y(); line <= to.y(); ++line) {
        const int first = line == from.y() ? from.x() : 0;
        const int last = line == to.y() ? to.x() : columns() - 1;
        QString text;
        qsizetype written = 0;
        for (int column = first; column <= last; ++column) {
            const TerminalCell cell = this->cell(line, column);
            if (cell.width != 0)
                text += cell.text.isEmpty() ? QStringLiteral(" ") : cell.text;
            if (!cell.text.isEmpty())
                written = text.size();
        }
        // A line the text wrapped at runs on, spaces at its end included;
        // a column left empty before a wide character that wrapped is not.
        if (line < to.y() && runsOn(line)) {
            lines.append(text.left(written));
            continue;
        }
        while (text.endsWith(u' '))
            text.chop(1);
        lines.append(text + u'\n');
    }
    QString joined = lines.join(QString());
    joined.chop(1);
    return joined;
}

QPoint TerminalScreen::cursor() const
{
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(m_vterm), &position);
    return {position.col, position.row};
}

void TerminalScreen::setProperty(int property, const void* value)
{
    const auto* given = static_cast<const VTermValue*>(value);
    TerminalModes modes = m_modes;
    switch (VTermProp(property)) {
    case VTERM_PROP_TITLE:
        m_title = QString::fromUtf8(given->string);
        Q_EMIT titleChanged(m_title);
        return;
    case VTERM_PROP_ALTSCREEN:
        if (given->boolean && !modes.alternateScreen)
            m_main.cursor = cursor();
        modes.alternateScreen = given->boolean;
        m_wraps.switchedScreen(given->boolean ? ShownScreen::alternate : ShownScreen::main);
        break;
    case VTERM_PROP_CURSORVISIBLE:
        modes.cursorVisible = given->boolean;
        break;
    case VTERM_PROP_CURSORSHAPE:
        modes.cursorShape = given->number == VTERM_PROP_CURSORSHAPE_UNDERLINE ? TerminalModes::CursorShape::underline
                            : given->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? TerminalModes::CursorShape::bar
                                                                               : TerminalModes::CursorShape::block;
        break;
    case VTERM_PROP_MOUSE:
        modes.mouse = TerminalModes::Mouse(std::clamp(given->number, 0, int(TerminalModes::Mouse::motion)));
        break;
    default:
        return;
    }
    m_damaged = true;
    m_modes = modes;
}

void TerminalScreen::sendKey(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (const std::optional<QByteArray> bytes = KeyBytes::of(qtKey, modifiers, m_feed.guard().keyRequests())) {
        if (m_output)
            m_output(*bytes);
        return;
    }
    const VTermModifier mod = screenModifiers(modifiers);
    if (const std::optional<VTermKey> key = screenKey(qtKey)) {
        vterm_keyboard_key(m_vterm, *key, mod);
        return;
    }
    // Asked for keys reported in full, the program gets them from the
    // engine; the typed text would be the control character already.
    if ((modifiers & Qt::ControlModifier) && qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde) {
        const char32_t base = (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) ? char32_t(qtKey - Qt::Key_A + 'a') : char32_t(qtKey);
        vterm_keyboard_unichar(m_vterm, base, VTermModifier(mod & ~VTERM_MOD_SHIFT));
        return;
    }
    for (const uint character : text.toUcs4()) {
        if (character < 0x20 || character == 0x7F)
            continue;
        // Shift is already in the character.
        vterm_keyboard_unichar(m_vterm, character, VTermModifier(mod & ~VTERM_MOD_SHIFT));
    }
}

void TerminalScreen::paste(const QString& text)
{
    vterm_keyboard_start_paste(m_vterm);
    const QByteArray bytes = text.toUtf8();
    if (m_output)
        m_output(bytes);
    vterm_keyboard_end_paste(m_vterm);
}

void TerminalScreen::mouseMove(int line, int column, Qt::KeyboardModifiers modifiers)
{
    vterm_mouse_move(m_vterm, std::clamp(line, 0, rows() - 1), std::clamp(column, 0, columns() - 1),
                     screenModifiers(modifiers));
}

void TerminalScreen::mouseButton(int button, Press press, Qt::KeyboardModifiers modifiers)
{
    vterm_mouse_button(m_vterm, button, press == Press::down, screenModifiers(modifiers));
}

void TerminalScreen::focusChanged(Focus focus)
{
    switch (focus) {
    case Focus::in:
        vterm_state_focus_in(vterm_obtain_state(m_vterm));
        return;
    case Focus::out:
        vterm_state_focus_out(vterm_obtain_state(m_vterm));
        return;
    }
}

#include "moc_terminal_screen.cpp"
