#include "terminal/terminal_screen.h"

#include "terminal/key_bytes.h"
#include "terminal/terminal_grid.h"
#include "terminal/terminal_rewrap.h"
#include "terminal/width_stand_ins.h"

#include <vterm.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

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
        TerminalScreen& screen = of(user);
        if (!screen.m_grid->put(*glyph, position))
            return 0;
        screen.m_lastGlyph = {position.col, position.row};
        damage(screen, VTermRect{position.row, position.row + 1, position.col, position.col + glyph->width});
        return 1;
    }
    static int moveCursor(VTermPos position, VTermPos, int, void* user)
    {
        of(user).m_damaged = true;
        of(user).m_wraps.cursorMoved(position.row, position.col);
        return 1;
    }
    // A scroll moves the cells first, lines leaving the top of the main
    // screen kept, and then tells what moved and what was blanked.
    static int scrollRect(VTermRect rect, int downward, int rightward, void* user)
    {
        vterm_scroll_rect(rect, downward, rightward, &moveCells, &eraseCells, user);
        vterm_scroll_rect(rect, downward, rightward, &movedCells, &erasedCells, user);
        return 1;
    }
    static int moveCells(VTermRect to, VTermRect from, void* user)
    {
        TerminalScreen& screen = of(user);
        TerminalGrid& grid = *screen.m_grid;
        if (!grid.alternate() && to.start_row == 0 && to.start_col == 0 && to.end_col == grid.columns())
            for (int row = 0; row < from.start_row; ++row)
                screen.pushLine(row);
        grid.move(to, from);
        return 1;
    }
    static int eraseCells(VTermRect rect, int, void* user)
    {
        of(user).m_grid->erase(rect, TerminalGrid::Erase::all);
        return 1;
    }
    static int movedCells(VTermRect to, VTermRect from, void* user)
    {
        of(user).m_damaged = true;
        of(user).m_wraps.moved(wrapBlock(to), wrapBlock(from));
        return 1;
    }
    static int erasedCells(VTermRect rect, int, void* user)
    {
        damage(of(user), rect);
        return 1;
    }
    static int erase(VTermRect rect, int selective, void* user)
    {
        of(user).m_grid->erase(rect, selective ? TerminalGrid::Erase::unprotected : TerminalGrid::Erase::all);
        damage(of(user), rect);
        return 1;
    }
    static int setPenAttr(VTermAttr attribute, VTermValue* value, void* user)
    {
        of(user).m_grid->setPen(attribute, *value);
        return 1;
    }
    static int setTermProp(VTermProp property, VTermValue* value, void* user)
    {
        TerminalScreen& screen = of(user);
        // The other screen is blanked as it is shown; the main one is shown
        // again as it was.
        if (property == VTERM_PROP_ALTSCREEN) {
            screen.m_grid->switchScreen(value->boolean);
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
        of(user).m_grid->resize(rows, columns);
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
        damage(screen, VTermRect{row, row + 1, 0, now->doublewidth ? columns / 2 : columns});
        if (now->doublewidth)
            screen.m_grid->erase(VTermRect{row, row + 1, columns / 2, columns}, TerminalGrid::Erase::all);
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

// A style's index is 16 bits wide.
constexpr std::size_t screenStyleLimit = 0x10000;
// Styles are collected again only after this many lines left the scrollback
// since the last time, so a table that all scrolled lines still use is not
// searched for every new line.
constexpr std::uint64_t screenCollectionLines = 1024;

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

// Whether two cells are drawn in one style: the same pen, and both erased or
// both written (an erased cell takes only the background).
bool screenSameLook(const VTermScreenCell& one, const VTermScreenCell& other)
{
    return (one.chars[0] == 0) == (other.chars[0] == 0) && std::memcmp(&one.attrs, &other.attrs, sizeof one.attrs) == 0 &&
           std::memcmp(&one.fg, &other.fg, sizeof one.fg) == 0 && std::memcmp(&one.bg, &other.bg, sizeof one.bg) == 0;
}

QString screenChars(const std::uint32_t* chars, int from)
{
    QString text;
    for (int i = from; i < VTERM_MAX_CHARS_PER_CELL && chars[i]; ++i)
        text += QString::fromUcs4(reinterpret_cast<const char32_t*>(&chars[i]), 1);
    return text;
}

} // namespace

std::size_t TerminalScreen::StyleHash::operator()(const TerminalStyle& style) const
{
    return std::hash<std::uint64_t>{}((std::uint64_t(style.foreground) << 32 | style.background) ^
                                      (std::uint64_t(style.flags) << 56) ^
                                      (std::uint64_t(std::uint16_t(style.foregroundIndex)) << 40) ^
                                      std::uint64_t(std::uint16_t(style.backgroundIndex)) << 20);
}

TerminalScreen::TerminalScreen(int rows, int columns, int scrollbackLimit, QObject* parent)
    : QObject(parent), m_vterm(vterm_new(std::max(rows, 1), std::max(columns, leastColumns))),
      m_rows(std::max(rows, 1)), m_columns(std::max(columns, leastColumns)),
      m_grid(std::make_unique<TerminalGrid>(m_rows, m_columns)),
      m_scrollbackLimit(std::size_t(std::max(scrollbackLimit, 0))), m_wraps(m_rows, m_columns, m_scrollback)
{
    m_styles.push_back(TerminalStyle{});
    m_styleIndex.emplace(TerminalStyle{}, 0);
    vterm_set_utf8(m_vterm, 1);
    vterm_output_set_callback(m_vterm, &TerminalScreenCallbacks::output, this);
    vterm_state_set_callbacks(vterm_obtain_state(m_vterm), &stateCallbacks, this);
    vterm_state_reset(vterm_obtain_state(m_vterm), 1);
    // The engine's saved cursor starts out black on black and hidden; a
    // program that brings one back without saving it gets the reset's.
    feedEngine("\x1b" "7");
}

TerminalScreen::~TerminalScreen()
{
    vterm_free(m_vterm);
}

void TerminalScreen::setOutput(std::function<void(QByteArrayView)> output)
{
    m_output = std::move(output);
}

void TerminalScreen::write(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    while (!bytes.isEmpty() || m_guard.repeating()) {
        m_guarded.resize(0);
        const qsizetype taken = m_guard.filter(bytes, m_guarded, m_columns);
        feedEngine(m_guarded);
        // The alignment test fills the screen with E in the default colours.
        if (m_guard.aligned()) {
            VTermColor foreground;
            VTermColor background;
            vterm_state_get_default_colors(vterm_obtain_state(m_vterm), &foreground, &background);
            m_grid->resetPens(foreground, background);
        }
        if (const QString mark = m_guard.takeMark(); !mark.isEmpty()) {
            m_grid->addMarks(m_lastGlyph.y(), m_lastGlyph.x(), mark);
            m_damaged = true;
        }
        if (m_keptMain && !m_modes.alternateScreen)
            restoreMainScreen();
        keepCursorOnGrid(Region::kept);
        bytes = bytes.sliced(taken);
    }
    if (std::exchange(m_damaged, false))
        Q_EMIT changed();
}

void TerminalScreen::feedEngine(QByteArrayView bytes)
{
    // Every byte reaches the engine here, in pieces it can take without
    // running out of stack (EscapeGuard::pieceBytes says why). A piece does
    // not end inside a UTF-8 character, so none is cut between two calls.
    while (!bytes.isEmpty()) {
        const auto continues = [bytes](qsizetype at) {
            return at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0xc0) == 0x80;
        };
        qsizetype piece = std::min(bytes.size(), EscapeGuard::pieceBytes);
        qsizetype start = piece;
        while (start > piece - 3 && start > 1 && continues(start))
            --start;
        if (!continues(start))
            piece = start;
        vterm_input_write(m_vterm, bytes.data(), std::size_t(piece));
        bytes = bytes.sliced(piece);
    }
}

void TerminalScreen::keepCursorOnGrid(Region region)
{
    // A grid made shorter can leave the engine's cursor above its top, and a
    // cursor saved before brought back below its end, where the next line
    // operation reads outside the grid. It is put back.
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(m_vterm), &position);
    if (region == Region::kept && position.row >= 0 && position.row < m_rows && position.col >= 0 &&
        position.col <= m_columns)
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
    back += "\x1b[" + QByteArray::number(std::clamp(row, 0, m_rows - 1) + 1) + ';' +
            QByteArray::number(std::clamp(column, 0, m_columns - 1) + 1) + 'H';
    m_guard.cancel();
    feedEngine(back);
}

void TerminalScreen::resize(int rows, int columns)
{
    rows = std::max(rows, 1);
    columns = std::max(columns, leastColumns);
    if (rows == m_rows && columns == m_columns)
        return;
    m_wraps.resizing();
    // A full-screen program on the other screen lays out its own grid
    // again; the main screen's rows wait aside, whole, for it to leave.
    if (m_modes.alternateScreen) {
        keepMainScreen();
        m_rows = rows;
        m_columns = columns;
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
    cursor.row = std::clamp(cursor.row, 0, m_rows - 1);
    // The rows in use, the cursor's and any written below it, join the
    // scrollback, and all of it is laid out again at the new width.
    int last = cursor.row;
    for (int row = m_rows - 1; row > cursor.row; --row) {
        if (!m_grid->blankFrom(row, 0)) {
            last = row;
            break;
        }
    }
    m_reflowing = true;
    for (int row = 0; row <= last; ++row)
        m_scrollback.push_back(packLine(row, row < last && m_wraps.runsOn(row) ? LineEnd::runsOn : LineEnd::broken));
    m_reflowing = false;
    layOut(rows, columns, m_columns,
           RewrapPlace{.line = m_scrollback.size() - 1 - std::size_t(last - cursor.row), .column = cursor.col});
}

void TerminalScreen::keepMainScreen()
{
    if (m_keptMain)
        return;
    KeptScreen kept{.columns = m_columns};
    m_grid->switchScreen(false);
    m_reflowing = true;
    for (int row = 0; row < m_rows; ++row)
        kept.lines.push_back(packLine(row, row + 1 < m_rows && m_wraps.mainRunsOn(row) ? LineEnd::runsOn : LineEnd::broken));
    m_reflowing = false;
    m_grid->switchScreen(true);
    m_keptMain = std::move(kept);
}

void TerminalScreen::restoreMainScreen()
{
    KeptScreen kept = *std::exchange(m_keptMain, std::nullopt);
    m_wraps.resizing();
    // The cursor goes back where it was on the main screen, in the rows as
    // they were kept.
    const int row = std::clamp(m_mainCursor.y(), 0, int(kept.lines.size()) - 1);
    while (int(kept.lines.size()) > row + 1 && kept.lines.back().cells.empty())
        kept.lines.pop_back();
    const std::size_t first = m_scrollback.size();
    std::ranges::move(kept.lines, std::back_inserter(m_scrollback));
    layOut(m_rows, m_columns, kept.columns,
           RewrapPlace{.line = first + std::size_t(row), .column = std::clamp(m_mainCursor.x(), 0, kept.columns)});
    m_damaged = true;
}

void TerminalScreen::layOut(int rows, int columns, int laidOut, RewrapPlace place)
{
    // At the same width the lines stay as they are laid out.
    if (columns != laidOut)
        m_scrollback = rewrapLines(std::move(m_scrollback), columns, place);
    // The grid shows the last lines, and the cursor's line among them.
    std::size_t top = m_scrollback.size() > std::size_t(rows) ? m_scrollback.size() - std::size_t(rows) : 0;
    if (place.line < top) {
        top = place.line;
        m_scrollback.resize(top + std::size_t(rows));
    }
    m_rows = rows;
    m_columns = columns;
    vterm_set_size(m_vterm, rows, columns);
    // Rows below the last line are blank, in no pen.
    std::vector<bool> continues(std::size_t(rows), false);
    std::vector<VTermScreenCell> cells(static_cast<std::size_t>(columns));
    const ScrolledLine none;
    for (int row = 0; row < rows; ++row) {
        const std::size_t line = top + std::size_t(row);
        const ScrolledLine& shown = line < m_scrollback.size() ? m_scrollback[line] : none;
        unpackLine(shown, columns, cells.data());
        m_grid->setRow(row, cells.data());
        // Marks past the engine's go back beside its cells.
        for (const auto& [column, marks] : shown.combining) {
            const QList<uint> points = marks.toUcs4();
            if (points.size() > EscapeGuard::engineMarks && column < columns && cells[std::size_t(column)].chars[0])
                m_grid->addMarks(row, column,
                                 QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()) + EscapeGuard::engineMarks,
                                                   points.size() - EscapeGuard::engineMarks));
        }
        continues[std::size_t(row)] = shown.continues;
    }
    m_scrollback.resize(top);
    m_wraps.laidOut(columns, std::move(continues));
    while (m_scrollback.size() > m_scrollbackLimit) {
        m_scrollback.pop_front();
        ++m_dropped;
    }
    placeCursor(int(place.line - top), place.column, Region::reset);
}

TerminalStyle TerminalScreen::styleOf(const void* given) const
{
    const auto& cell = *static_cast<const VTermScreenCell*>(given);
    TerminalStyle style;
    style.flags = 0;
    const auto colour = [this](VTermColor colour, QRgb& rgb, std::int16_t& index) {
        index = VTERM_COLOR_IS_INDEXED(&colour) ? std::int16_t(colour.indexed.idx) : std::int16_t(-1);
        vterm_state_convert_color_to_rgb(vterm_obtain_state(m_vterm), &colour);
        rgb = qRgb(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
    };
    if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg))
        style.flags |= TerminalStyle::defaultBackground;
    else
        colour(cell.bg, style.background, style.backgroundIndex);
    // The engine erases with the whole pen; an erased cell takes only its
    // background, as xterm's do.
    if (cell.chars[0] == 0) {
        style.flags |= TerminalStyle::defaultForeground;
        return style;
    }
    if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg))
        style.flags |= TerminalStyle::defaultForeground;
    else
        colour(cell.fg, style.foreground, style.foregroundIndex);
    if (cell.attrs.bold)
        style.flags |= TerminalStyle::bold;
    if (cell.attrs.italic)
        style.flags |= TerminalStyle::italic;
    if (cell.attrs.underline)
        style.flags |= TerminalStyle::underline;
    if (cell.attrs.reverse)
        style.flags |= TerminalStyle::reverse;
    if (cell.attrs.strike)
        style.flags |= TerminalStyle::strike;
    return style;
}

TerminalCell TerminalScreen::fromVterm(const void* given) const
{
    const auto& cell = *static_cast<const VTermScreenCell*>(given);
    if (cell.chars[0] == TerminalGrid::coveredColumn)
        return {.width = 0};
    return {.text = screenChars(cell.chars, 0), .width = cell.width, .style = styleOf(given)};
}

std::uint16_t TerminalScreen::styleIndex(const TerminalStyle& style)
{
    // Runs of one style are the rule; the last answer serves most cells.
    if (m_lastStyle < m_styles.size() && m_styles[m_lastStyle] == style)
        return std::uint16_t(m_lastStyle);
    if (const auto found = m_styleIndex.find(style); found != m_styleIndex.end()) {
        m_lastStyle = found->second;
        return found->second;
    }
    // A scrollback whose lines all use distinct styles, more than the index
    // can tell apart, keeps the rest in the default style.
    std::uint16_t index = 0;
    if (!m_freeStyles.empty()) {
        index = m_freeStyles.back();
        m_freeStyles.pop_back();
        m_styles[index] = style;
    } else if (m_styles.size() < screenStyleLimit) {
        index = std::uint16_t(m_styles.size());
        m_styles.push_back(style);
    } else {
        return 0;
    }
    m_styleIndex.emplace(style, index);
    return index;
}

void TerminalScreen::collectStyles()
{
    m_droppedAtCollection = m_dropped;
    std::vector<bool> used(m_styles.size(), false);
    used[0] = true;
    const auto use = [&used](const auto& lines) {
        for (const ScrolledLine& line : lines)
            for (const PackedCell& cell : line.cells)
                used[cell.style] = true;
    };
    use(m_scrollback);
    if (m_keptMain)
        use(m_keptMain->lines);
    m_freeStyles.clear();
    for (std::size_t index = m_styles.size(); index-- > 1;) {
        if (used[index])
            continue;
        // A style freed before may have come back under another index.
        if (const auto found = m_styleIndex.find(m_styles[index]);
            found != m_styleIndex.end() && found->second == index)
            m_styleIndex.erase(found);
        m_freeStyles.push_back(std::uint16_t(index));
    }
    m_lastStyle = 0;
}

ScrolledLine TerminalScreen::packLine(int row, LineEnd end)
{
    const std::span<const TerminalGrid::Cell> cells = m_grid->storedRow(row);
    const int columns = int(cells.size());
    // Before a line could run out of styles, those of lines gone are freed.
    const std::size_t room = m_freeStyles.size() + (screenStyleLimit - m_styles.size());
    if (room < std::size_t(columns) &&
        (!m_droppedAtCollection || m_dropped - *m_droppedAtCollection >= screenCollectionLines))
        collectStyles();
    // A full scrollback lends the line it lets go to the new one, so a long
    // stream of output reuses memory instead of asking for more.
    ScrolledLine line;
    if (!m_reflowing && m_scrollback.size() == m_scrollbackLimit) {
        line = std::move(m_scrollback.front());
        m_scrollback.pop_front();
        ++m_dropped;
        line.combining = {};
    }
    line.continues = end == LineEnd::runsOn;
    int used = columns;
    // Blank cells at the end in the default background take no room; in a
    // line that runs on they are part of its text, which a resize joins.
    while (end == LineEnd::broken && used > 0 && cells[std::size_t(used) - 1].shown.chars[0] == 0 &&
           VTERM_COLOR_IS_DEFAULT_BG(&cells[std::size_t(used) - 1].shown.bg))
        --used;
    // A line holds room for its own cells only: room lent by a longer line,
    // or grown past its length, would be kept for the scrollback's life.
    if (line.cells.capacity() != std::size_t(used)) {
        std::vector<PackedCell> exact;
        exact.reserve(std::size_t(used));
        line.cells.swap(exact);
    }
    line.cells.resize(std::size_t(used));
    // Cells come in runs of one look; a cell that looks as the one before it
    // takes its style without working it out again.
    const VTermScreenCell* before = nullptr;
    std::uint16_t beforeStyle = 0;
    for (int column = 0; column < used; ++column) {
        const VTermScreenCell& cell = cells[std::size_t(column)].shown;
        PackedCell& packed = line.cells[std::size_t(column)];
        packed = PackedCell{};
        // The engine leaves the covered column's pen as it was; it is drawn
        // as the wide character's.
        const bool covered = cell.chars[0] == TerminalGrid::coveredColumn;
        if (covered && column > 0) {
            packed.style = line.cells[std::size_t(column) - 1].style;
        } else if (before && screenSameLook(*before, cell)) {
            packed.style = beforeStyle;
        } else {
            const VTermScreenCell shown = m_grid->cell(row, column);
            packed.style = styleIndex(styleOf(&shown));
            before = &cell;
            beforeStyle = packed.style;
        }
        if (covered) {
            packed.width = 0;
            continue;
        }
        packed.width = column + 1 < columns && cells[std::size_t(column) + 1].shown.chars[0] == TerminalGrid::coveredColumn
                           ? 2
                           : 1;
        packed.character = cell.chars[0];
        if (cell.chars[0] && cell.chars[1]) {
            packed.combined = 1;
            line.combining.emplace_back(column, screenChars(cell.chars, 1) + m_grid->moreMarks(row, column));
        }
    }
    return line;
}

void TerminalScreen::pushLine(int row)
{
    const LineEnd end = m_wraps.pushed() ? LineEnd::runsOn : LineEnd::broken;
    if (m_scrollbackLimit == 0) {
        ++m_dropped;
        return;
    }
    m_scrollback.push_back(packLine(row, end));
    m_damaged = true;
}

void TerminalScreen::unpackLine(const ScrolledLine& line, int columns, void* given) const
{
    auto* cells = static_cast<VTermScreenCell*>(given);
    bool afterWide = false;
    for (int column = 0; column < columns; ++column) {
        VTermScreenCell& cell = cells[column];
        cell = VTermScreenCell{};
        cell.width = 1;
        vterm_state_get_default_colors(vterm_obtain_state(m_vterm), &cell.fg, &cell.bg);
        if (column >= int(line.cells.size()))
            continue;
        const PackedCell& packed = line.cells[std::size_t(column)];
        // The engine steps through the line by the cells' widths and marks
        // the column after a wide character as covered. A line cut to a
        // narrower grid can end in half a wide character, which it would
        // mark past the line's end, and a line whose wide character was
        // deleted can begin with the covered half, on which it would never
        // move: either half left alone comes back blank.
        const bool whole = packed.width == 2 ? column + 1 < columns : packed.width == 1 || afterWide;
        afterWide = whole && packed.width == 2;
        if (!whole)
            continue;
        const TerminalStyle& style = m_styles[packed.style];
        cell.width = char(packed.width);
        cell.chars[0] = packed.width == 0 ? TerminalGrid::coveredColumn : packed.character;
        if (packed.combined) {
            const auto found = std::ranges::find(line.combining, column, &std::pair<int, QString>::first);
            const QList<uint> more = found == line.combining.end() ? QList<uint>{} : found->second.toUcs4();
            for (int i = 0; i < more.size() && i + 1 < VTERM_MAX_CHARS_PER_CELL; ++i)
                cell.chars[i + 1] = more[i];
        }
        cell.attrs.bold = style.has(TerminalStyle::bold);
        cell.attrs.italic = style.has(TerminalStyle::italic);
        cell.attrs.underline = style.has(TerminalStyle::underline) ? VTERM_UNDERLINE_SINGLE : VTERM_UNDERLINE_OFF;
        cell.attrs.reverse = style.has(TerminalStyle::reverse);
        cell.attrs.strike = style.has(TerminalStyle::strike);
        const auto colour = [](VTermColor& colour, QRgb rgb, std::int16_t index) {
            if (index >= 0)
                vterm_color_indexed(&colour, std::uint8_t(index));
            else
                vterm_color_rgb(&colour, std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)), std::uint8_t(qBlue(rgb)));
        };
        if (!style.has(TerminalStyle::defaultForeground))
            colour(cell.fg, style.foreground, style.foregroundIndex);
        if (!style.has(TerminalStyle::defaultBackground))
            colour(cell.bg, style.background, style.backgroundIndex);
    }
}

TerminalCell TerminalScreen::cell(int line, int column) const
{
    if (line >= 0) {
        if (line >= m_rows || column < 0 || column >= m_columns)
            return {};
        const VTermScreenCell cell = m_grid->cell(line, column);
        TerminalCell shown = fromVterm(&cell);
        shown.text += m_grid->moreMarks(line, column);
        TerminalCell result = WidthStandIns::shown(shown);
        if (result.width == 0 && column > 0)
            result.style = this->cell(line, column - 1).style;
        return result;
    }
    const int index = scrollbackSize() + line;
    if (index < 0 || column < 0)
        return {};
    const ScrolledLine& scrolled = m_scrollback[std::size_t(index)];
    if (column >= int(scrolled.cells.size()))
        return {};
    const PackedCell& packed = scrolled.cells[std::size_t(column)];
    TerminalCell result{.width = packed.width, .style = m_styles[packed.style]};
    if (packed.character)
        result.text = QString::fromUcs4(&packed.character, 1);
    if (packed.combined) {
        const auto found = std::ranges::find(scrolled.combining, column, &std::pair<int, QString>::first);
        if (found != scrolled.combining.end())
            result.text += found->second;
    }
    return WidthStandIns::shown(result);
}

QString TerminalScreen::lineText(int line) const
{
    QString text;
    for (int column = 0; column < m_columns; ++column) {
        const TerminalCell cell = this->cell(line, column);
        if (cell.width == 0)
            continue;
        text += cell.text.isEmpty() ? QStringLiteral(" ") : cell.text;
    }
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

QString TerminalScreen::text(QPoint from, QPoint to) const
{
    if (std::pair(to.y(), to.x()) < std::pair(from.y(), from.x()))
        std::swap(from, to);
    QStringList lines;
    for (int line = from.y(); line <= to.y(); ++line) {
        const int first = line == from.y() ? from.x() : 0;
        const int last = line == to.y() ? to.x() : m_columns - 1;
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
        if (line < to.y() && m_wraps.runsOn(line)) {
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
            m_mainCursor = cursor();
        modes.alternateScreen = given->boolean;
        m_wraps.switchedScreen(given->boolean);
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
    if (const std::optional<QByteArray> bytes = KeyBytes::of(qtKey, modifiers, m_guard.keyRequests())) {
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
    vterm_mouse_move(m_vterm, std::clamp(line, 0, m_rows - 1), std::clamp(column, 0, m_columns - 1),
                     screenModifiers(modifiers));
}

void TerminalScreen::mouseButton(int button, Press press, Qt::KeyboardModifiers modifiers)
{
    vterm_mouse_button(m_vterm, button, press == Press::down, screenModifiers(modifiers));
}
