/*
 * Turns chat text into blocks, line by line. parse splits the text and hands the lines to a
 * BlockReader, whose step picks the kind of block at the current line and lets the matching reader
 * take the lines that belong to it. Lines of no other kind gather as a paragraph, which is flushed
 * before another block is stored so that the blocks keep the text's order. Quotes go through a
 * reader of their own, which is how blocks nest.
 */
#include "text/chat_markdown.h"

namespace ChatMarkdown {

namespace {

// White space for trimming: the space separators and the tab, not line
// breaks.
bool isTrimSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimSpace(const QString& line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isTrimSpace(line.at(start)))
        ++start;
    while (end > start && isTrimSpace(line.at(end - 1)))
        --end;
    // Most lines have nothing to trim: they are shared, not copied.
    if (start == 0 && end == line.size())
        return line;
    return line.sliced(start, end - start);
}

bool isBlankLine(const QString& line)
{
    return trimSpace(line).isEmpty();
}

// The run of `c` at the start of `text`.
qsizetype runLength(const QString& text, QChar c, qsizetype from = 0)
{
    qsizetype at = from;
    while (at < text.size() && text.at(at) == c)
        ++at;
    return at - from;
}

// The leading white space a list pattern's first group takes.
qsizetype leadingSpace(const QString& line)
{
    qsizetype at = 0;
    while (at < line.size() && line.at(at).isSpace())
        ++at;
    return at;
}

// What follows a marker: at least one white space character, then the text.
std::optional<QString> afterMarker(const QString& line, qsizetype at)
{
    // White space up to the end is enough: "- " is an item with empty text, while "-" alone is
    // none.
    const qsizetype start = at;
    while (at < line.size() && line.at(at).isSpace())
        ++at;
    if (at == start)
        return std::nullopt;
    return line.sliced(at);
}

// Takes a task box ("[ ]", "[x]" or "[X]" and the white space after it, or
// the end) off a bullet's text.
std::optional<bool> takeTaskBox(QString& text)
{
    // The text changes only on success: "[x] done" becomes "done" and gives true, "[ ]" becomes
    // empty and gives false, "[x]y" stays whole and gives nothing.
    if (text.size() < 3 || text.at(0) != u'[' || text.at(2) != u']')
        return std::nullopt;
    const QChar mark = text.at(1);
    if (mark != u' ' && mark != u'x' && mark != u'X')
        return std::nullopt;
    qsizetype at = 3;
    while (at < text.size() && text.at(at).isSpace())
        ++at;
    if (at == 3 && at < text.size())
        return std::nullopt;
    text = text.sliced(at);
    return mark != u' ';
}

// m_at is the next line not yet taken; a reader leaves it on the first line it did not use. read
// moves the blocks out, so an instance serves one call.
class BlockReader {
public:
    explicit BlockReader(QStringList lines) : m_lines(std::move(lines)) {}

    std::vector<Block> read()
    {
        while (m_at < m_lines.size())
            step();
        flush();
        return std::move(m_blocks);
    }

private:
    // Each branch has to move m_at on, or read would never end. The order settles what fits twice:
    // a rule comes before a list, so "- - -" is no bullet, and a heading before a table, so "# a |
    // b" stays a heading.
    void step()
    {
        // Lists are tested on the raw line: its indent sets the depth, and trimming would take the
        // blank that makes "- " an item.
        const QString& line = m_lines.at(m_at);
        const QString t = trimSpace(line);
        if (t.isEmpty()) {
            flush();
            ++m_at;
        } else if (const auto fence = fenceOpening(t)) {
            flush();
            readCode(*fence);
        } else if (const auto heading = headingLine(t)) {
            flush();
            m_blocks.push_back(*heading);
            ++m_at;
        } else if (isRule(t)) {
            flush();
            m_blocks.push_back(Block::rule());
            ++m_at;
        } else if (t.startsWith(u'>')) {
            flush();
            readQuote();
        } else if (m_at + 1 < m_lines.size() && line.contains(u'|') && alignmentRow(m_lines.at(m_at + 1))) {
            flush();
            readTable();
        } else if (listItem(line)) {
            flush();
            readList();
        } else {
            m_paragraph.append(t);
            ++m_at;
        }
    }

    void flush()
    {
        if (m_paragraph.isEmpty())
            return;
        m_blocks.push_back(Block::paragraph(m_paragraph.join(u'\n')));
        m_paragraph.clear();
    }

    void readCode(const Fence& fence)
    {
        const int fenceIndent = indentWidth(m_lines.at(m_at));
        const QChar fenceChar = fence.fence.front();
        QStringList content;
        for (++m_at; m_at < m_lines.size(); ++m_at) {
            const QString& line = m_lines.at(m_at);
            const QString t = trimSpace(line);
            // The closing line may be longer than the opening one but not shorter, and holds
            // nothing else: after "````", the line "```" is still content. With no closing line
            // the code runs to the end.
            if (t.startsWith(fence.fence) && runLength(t, fenceChar) == t.size()) {
                ++m_at;
                break;
            }
            qsizetype leading = 0;
            while (leading < line.size() && (line.at(leading) == u' ' || line.at(leading) == u'\t'))
                ++leading;
            // Takes off no more indent than the fence had. Widths count a tab as four but slicing
            // counts characters, so the leading blanks are a limit too: with a fence four spaces
            // in, a tab and "x" lose min(4, 4, 1) = 1 character.
            content.append(line.sliced(std::min<qsizetype>({indentWidth(line), fenceIndent, leading})));
        }
        m_blocks.push_back(Block::code(fence.language, content.join(u'\n')));
    }

    void readQuote()
    {
        QStringList quoted;
        for (; m_at < m_lines.size(); ++m_at) {
            QString t = trimSpace(m_lines.at(m_at));
            if (!t.startsWith(u'>'))
                break;
            // Only one level comes off, so ">> a" becomes "> a" and the inner reader finds a quote
            // again.
            t.remove(0, t.size() > 1 && t.at(1) == u' ' ? 2 : 1);
            quoted.append(t);
        }
        m_blocks.push_back(Block::quote(BlockReader(quoted).read()));
    }

    void readTable()
    {
        Table table;
        table.header = cells(m_lines.at(m_at));
        // The header sets the column count: missing alignments become leading, short rows gain
        // empty cells and long ones lose the extra. The alignment row can be dereferenced because
        // step has just parsed it.
        const auto width = table.header.size();
        table.alignments = *alignmentRow(m_lines.at(m_at + 1));
        table.alignments.resize(width, Table::Alignment::leading);
        for (m_at += 2; m_at < m_lines.size() && m_lines.at(m_at).contains(u'|'); ++m_at) {
            QStringList row = cells(m_lines.at(m_at));
            row.resize(width);
            table.rows.append(row);
        }
        m_blocks.push_back(Block::tableBlock(table));
    }

    // Needs m_at on a list item, because the branches for other lines write to items.last().
    void readList()
    {
        QList<ListItem> items;
        // Indents of the open levels, growing from first to last. Indents 0, 4, 2 give depths 0,
        // 1, 1: the 4 is dropped when the 2 comes.
        QList<int> widths;
        while (m_at < m_lines.size()) {
            const QString& line = m_lines.at(m_at);
            if (auto item = listItem(line)) {
                while (!widths.isEmpty() && widths.last() > item->indent)
                    widths.removeLast();
                if (widths.isEmpty() || widths.last() != item->indent)
                    widths.append(item->indent);
                item->item.depth = int(widths.size()) - 1;
                items.append(item->item);
                ++m_at;
            } else if (!isBlankLine(line)) {
                if (startsBlock(line))
                    break;
                items.last().text += u'\n' + trimSpace(line);
                ++m_at;
            } else {
                // Blank lines end the list unless the next line with text is an item or is
                // indented by at least 2; an opening fence ends it at any indent. On a break step
                // passes over the blanks.
                qsizetype next = m_at + 1;
                while (next < m_lines.size() && isBlankLine(m_lines.at(next)))
                    ++next;
                if (next == m_lines.size())
                    break;
                const QString& following = m_lines.at(next);
                const bool isItem = listItem(following).has_value();
                if ((!isItem && indentWidth(following) < 2) || fenceOpening(trimSpace(following)))
                    break;
                // A continuation line adds a newline of its own, so "a", a blank line and "  b"
                // give "a\n\nb".
                if (!isItem)
                    items.last().text += u'\n';
                m_at = next;
            }
        }
        m_blocks.push_back(Block::list(items));
    }

    QStringList m_lines;
    qsizetype m_at = 0;
    std::vector<Block> m_blocks;
    QStringList m_paragraph;
};

} // namespace

Block Block::heading(int level, const QString& text)
{
    return {.kind = Kind::heading, .level = level, .text = text};
}

Block Block::paragraph(const QString& text)
{
    return {.kind = Kind::paragraph, .text = text};
}

Block Block::list(const QList<ListItem>& items)
{
    return {.kind = Kind::list, .items = items};
}

Block Block::code(const QString& language, const QString& text)
{
    return {.kind = Kind::code, .text = text, .language = language};
}

Block Block::quote(std::vector<Block> blocks)
{
    return {.kind = Kind::quote, .blocks = std::move(blocks)};
}

Block Block::tableBlock(const Table& table)
{
    return {.kind = Kind::table, .table = table};
}

Block Block::rule()
{
    return {.kind = Kind::rule};
}

std::vector<Block> parse(const QString& text)
{
    // A carriage return goes only when a line feed follows; a lone one stays inside its line.
    // Empty text is one blank line and gives no blocks.
    if (!text.contains(u'\r'))
        return BlockReader(text.split(u'\n')).read();
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return BlockReader(unified.split(u'\n')).read();
}

// A tab adds four wherever it stands, not up to a tab stop, so a space and a tab measure 5.
int indentWidth(const QString& line)
{
    int width = 0;
    for (QChar c : line) {
        if (c == u' ')
            width += 1;
        else if (c == u'\t')
            width += 4;
        else
            break;
    }
    return width;
}

std::optional<Fence> fenceOpening(const QString& trimmedLine)
{
    QChar fenceChar = u'`';
    qsizetype run = runLength(trimmedLine, fenceChar);
    if (run < 3) {
        fenceChar = u'~';
        run = runLength(trimmedLine, fenceChar);
        if (run < 3)
            return std::nullopt;
    }
    const QString info = trimSpace(trimmedLine.sliced(run));
    // A line such as "```a```" is code within a paragraph, not a fence. Tilde fences have no such
    // limit.
    if (fenceChar == u'`' && info.contains(u'`'))
        return std::nullopt;
    const QStringList pieces = info.split(u' ', Qt::SkipEmptyParts);
    // The whole run is kept because readCode compares lengths with it. "```cpp demo" gives the
    // language "cpp".
    return Fence{trimmedLine.first(run), pieces.isEmpty() ? QString() : pieces.first()};
}

std::optional<Block> headingLine(const QString& trimmedLine)
{
    // After one to six marks comes a space or the end: "#" is an empty heading, "#tag" is none.
    const qsizetype level = runLength(trimmedLine, u'#');
    if (level < 1 || level > 6)
        return std::nullopt;
    const QString rest = trimmedLine.sliced(level);
    if (!rest.isEmpty() && rest.front() != u' ')
        return std::nullopt;
    QString text = trimSpace(rest);
    // A closing run of "#" goes only when white space stands before it.
    qsizetype hashes = text.size();
    // For "Title ##" hashes stops at 6 and spaces at 5, which leaves "Title"; for "C#" both stop
    // at 1 and nothing is cut.
    while (hashes > 0 && text.at(hashes - 1) == u'#')
        --hashes;
    qsizetype spaces = hashes;
    while (spaces > 0 && text.at(spaces - 1).isSpace())
        --spaces;
    if (hashes < text.size() && spaces < hashes)
        text.truncate(spaces);
    return Block::heading(int(level), text);
}

bool isRule(const QString& trimmedLine)
{
    // Most lines are told apart by their first character alone.
    if (trimmedLine.isEmpty() || !QStringView(u"-*_ ").contains(trimmedLine.front()))
        return false;
    QString compact = trimmedLine;
    compact.remove(u' ');
    if (compact.size() < 3)
        return false;
    const QChar first = compact.front();
    if (first != u'-' && first != u'*' && first != u'_')
        return false;
    return runLength(compact, first) == compact.size();
}

QStringList cells(const QString& line)
{
    QString t = trimSpace(line);
    if (t.startsWith(u'|'))
        t.remove(0, 1);
    if (t.endsWith(u'|') && !t.endsWith(QStringLiteral("\\|")))
        t.chop(1);
    QStringList result;
    QString cell;
    cell.reserve(t.size());
    bool inCode = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // The character after a backslash is taken here too, so an escaped backtick does not open
        // code. "a \| b | c" gives "a | b" and "c"; other escapes keep their backslash.
        if (c == u'\\') {
            if (i + 1 == t.size()) {
                cell += c;
            } else {
                const QChar next = t.at(++i);
                if (next == u'|')
                    cell += next;
                else
                    cell += QString(c) + next;
            }
        } else if (c == u'`') {
            cell += c;
            inCode = !inCode;
        } else if (c == u'|' && !inCode) {
            result.append(trimSpace(cell));
            cell.resize(0);
        } else {
            cell += c;
        }
    }
    result.append(trimSpace(cell));
    return result;
}

std::optional<QList<Table::Alignment>> alignmentRow(const QString& line)
{
    // The bar is required, so a plain "---" below a line with a bar does not make a table.
    if (!line.contains(u'-') || !line.contains(u'|'))
        return std::nullopt;
    QList<Table::Alignment> alignments;
    for (QString cell : cells(line)) {
        cell.remove(u' ');
        if (cell.isEmpty() || !cell.contains(u'-') ||
            std::ranges::any_of(cell, [](QChar c) { return c != u'-' && c != u':'; }))
            return std::nullopt;
        // ":-:" is center, "--:" trailing, and both ":--" and "---" are leading.
        if (cell.endsWith(u':'))
            alignments.append(cell.startsWith(u':') ? Table::Alignment::center : Table::Alignment::trailing);
        else
            alignments.append(Table::Alignment::leading);
    }
    return alignments;
}

std::optional<ListLine> listItem(const QString& line)
{
    const qsizetype lead = leadingSpace(line);
    const int indent = lead == 0 ? 0 : indentWidth(line.first(lead));
    if (lead < line.size() && QStringLiteral("-*+").contains(line.at(lead))) {
        if (auto text = afterMarker(line, lead + 1)) {
            ListLine result{indent, {.marker = QStringLiteral("•"), .text = *text}};
            result.item.checked = takeTaskBox(result.item.text);
            return result;
        }
    }
    qsizetype digits = lead;
    while (digits < line.size() && line.at(digits).isDigit())
        ++digits;
    // The end of the line is tested before line.at(digits) is read. Ten or more digits are no list
    // number.
    if (digits == lead || digits - lead > 9 || digits == line.size() ||
        (line.at(digits) != u'.' && line.at(digits) != u')'))
        return std::nullopt;
    const auto text = afterMarker(line, digits + 1);
    if (!text)
        return std::nullopt;
    return ListLine{indent, {.marker = line.sliced(lead, digits + 1 - lead), .text = *text}};
}

// Makes the same choices as step except for tables, which need the following line as well, so "| a
// | b |" right under an item joins that item's text.
bool startsBlock(const QString& line)
{
    const QString t = trimSpace(line);
    return fenceOpening(t) || headingLine(t) || isRule(t) || t.startsWith(u'>') || listItem(line);
}

} // namespace ChatMarkdown
