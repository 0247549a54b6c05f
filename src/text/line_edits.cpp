#include "text/line_edits.h"

#include <QList>

#include <algorithm>
#include <functional>

namespace LineEdits {

namespace {

// One line of a block: its text and its line feed, which the last line of a
// text without a final line feed lacks.
struct Row {
    QStringView content;
    QStringView ending;
};

// A row's new content and how many units that put in (positive) or took out
// (negative) in front of the old content's text.
struct Rewrite {
    QString content;
    qsizetype delta = 0;
};

// The selected lines and their rows.
struct Block {
    TextRange range;
    QList<Row> rows;
};

bool isSpaceOrTab(QChar unit)
{
    return unit == u' ' || unit == u'\t';
}

// A block comment counts as wrapped around a row whatever spaces surround it.
bool isAnySpace(QChar unit)
{
    return unit == u'\t' || unit.category() == QChar::Separator_Space;
}

qsizetype leadingSpacesAndTabs(QStringView content)
{
    return std::find_if_not(content.begin(), content.end(), isSpaceOrTab) - content.begin();
}

bool isBlank(QStringView content)
{
    return leadingSpacesAndTabs(content) == content.size();
}

QStringView slice(QStringView text, TextRange range)
{
    return text.sliced(range.location, range.length);
}

// From the start of the line holding position `first` to the end of the line
// holding position `last`, its line feed included.
TextRange lineRange(QStringView text, qsizetype first, qsizetype last)
{
    const qsizetype start = first == 0 ? 0 : text.lastIndexOf(u'\n', first - 1) + 1;
    const qsizetype feed = text.indexOf(u'\n', last);
    const qsizetype end = feed < 0 ? text.size() : feed + 1;
    return {start, end - start};
}

TextRange selectedLines(QStringView text, TextRange selection)
{
    qsizetype length = selection.length;
    if (length > 0 && text[selection.location + length - 1] == u'\n')
        --length;
    return lineRange(text, selection.location, length > 0 ? selection.location + length - 1 : selection.location);
}

// Never empty: the empty text gives one empty row, and a final line feed
// starts no row of its own.
QList<Row> rows(QStringView text)
{
    QList<Row> result;
    qsizetype start = 0;
    for (qsizetype feed = text.indexOf(u'\n'); feed >= 0; feed = text.indexOf(u'\n', start)) {
        result.append(Row{text.sliced(start, feed - start), text.sliced(feed, 1)});
        start = feed + 1;
    }
    if (start < text.size() || result.isEmpty())
        result.append(Row{text.sliced(start), {}});
    return result;
}

Block selectedBlock(QStringView text, TextRange selection)
{
    const TextRange range = selectedLines(text, selection);
    return {range, rows(slice(text, range))};
}

QString joined(std::initializer_list<QStringView> parts)
{
    QString result;
    for (const QStringView part : parts)
        result.append(part);
    return result;
}

enum class BlankRows { keep, rewrite };

// Rewrites the rows and replaces the block with them. A caret keeps its place
// in the text of its line, shifted by what went in or out of that line; a
// selection covers the edited lines without the final line feed.
Edit blockEdit(const Block& block, TextRange selection, BlankRows blankRows,
               const std::function<Rewrite(QStringView)>& rewrite)
{
    QList<Rewrite> rewrites;
    rewrites.reserve(block.rows.size());
    QString replacement;
    for (const Row& row : block.rows) {
        const bool keep = blankRows == BlankRows::keep && isBlank(row.content);
        rewrites.append(keep ? Rewrite{row.content.toString(), 0} : rewrite(row.content));
        replacement.append(rewrites.last().content).append(row.ending);
    }
    if (selection.length > 0) {
        const qsizetype length = replacement.size() - (replacement.endsWith(u'\n') ? 1 : 0);
        return {block.range, replacement, {block.range.location, length}};
    }

    const qsizetype caret = selection.location;
    qsizetype oldStart = block.range.location;
    qsizetype newStart = block.range.location;
    for (qsizetype index = 0;; ++index) {
        const Row& row = block.rows[index];
        const qsizetype newLength = rewrites[index].content.size() + row.ending.size();
        const qsizetype delta = rewrites[index].delta;
        const qsizetype oldEnd = oldStart + newLength - delta;
        if (caret < oldEnd || index == block.rows.size() - 1) {
            const qsizetype lineEnd = row.ending.isEmpty() ? newLength : newLength - 1;
            const qsizetype column = std::clamp<qsizetype>(caret - oldStart + delta, 0, lineEnd);
            return {block.range, replacement, {newStart + column, 0}};
        }
        oldStart = oldEnd;
        newStart += newLength;
    }
}

Edit toggleLineMarker(const Block& block, TextRange selection, const QList<QStringView>& filled, QStringView marker)
{
    const bool commented = std::all_of(filled.begin(), filled.end(), [&](QStringView content) {
        return content.sliced(leadingSpacesAndTabs(content)).startsWith(marker);
    });
    if (commented) {
        return blockEdit(block, selection, BlankRows::keep, [&](QStringView content) {
            const qsizetype indent = leadingSpacesAndTabs(content);
            QStringView rest = content.sliced(indent + marker.size());
            const bool spaceAfterMarker = rest.startsWith(u' ');
            if (spaceAfterMarker)
                rest = rest.sliced(1);
            return Rewrite{joined({content.first(indent), rest}), -(marker.size() + (spaceAfterMarker ? 1 : 0))};
        });
    }
    // All markers line up at the smallest indent of the block.
    qsizetype commonIndent = filled.first().size();
    for (const QStringView content : filled)
        commonIndent = std::min(commonIndent, leadingSpacesAndTabs(content));
    return blockEdit(block, selection, BlankRows::keep, [&](QStringView content) {
        return Rewrite{joined({content.first(commonIndent), marker, u" ", content.sliced(commonIndent)}),
                       marker.size() + 1};
    });
}

Edit toggleBlockPair(const Block& block, TextRange selection, const QList<QStringView>& filled,
                     const SyntaxLanguage::BlockComment& pair)
{
    const auto trailingSpaces = [](QStringView content) -> qsizetype {
        return std::find_if_not(content.rbegin(), content.rend(), isAnySpace) - content.rbegin();
    };
    const bool wrapped = std::all_of(filled.begin(), filled.end(), [&](QStringView content) {
        const qsizetype leading = std::find_if_not(content.begin(), content.end(), isAnySpace) - content.begin();
        const QStringView core =
            leading == content.size() ? QStringView() : content.sliced(leading).chopped(trailingSpaces(content));
        return core.startsWith(pair.open) && core.endsWith(pair.close);
    });
    if (wrapped) {
        // Blanks after the close marker stay where they are; the marker is
        // taken off the text before them.
        return blockEdit(block, selection, BlankRows::keep, [&](QStringView content) {
            const qsizetype indent = leadingSpacesAndTabs(content);
            const qsizetype trailing = std::min(trailingSpaces(content), content.size() - indent);
            QStringView core = content.sliced(indent, content.size() - indent - trailing);
            const qsizetype markers = pair.open.size() + pair.close.size();
            core = core.size() < markers ? QStringView() : core.sliced(pair.open.size(), core.size() - markers);
            const bool spaceAfterOpen = core.startsWith(u' ');
            if (spaceAfterOpen)
                core = core.sliced(1);
            if (core.endsWith(u' '))
                core.chop(1);
            return Rewrite{joined({content.first(indent), core, content.last(trailing)}),
                           -(pair.open.size() + (spaceAfterOpen ? 1 : 0))};
        });
    }
    return blockEdit(block, selection, BlankRows::keep, [&](QStringView content) {
        const qsizetype indent = leadingSpacesAndTabs(content);
        return Rewrite{joined({content.first(indent), pair.open, u" ", content.sliced(indent), u" ", pair.close}),
                       pair.open.size() + 1};
    });
}

} // namespace

Edit indent(QStringView text, TextRange selection, QStringView unit)
{
    return blockEdit(selectedBlock(text, selection), selection, BlankRows::keep, [&](QStringView content) {
        return Rewrite{joined({unit, content}), unit.size()};
    });
}

std::optional<Edit> outdent(QStringView text, TextRange selection, QStringView unit)
{
    const qsizetype width = unit == u"\t" ? 4 : std::max<qsizetype>(1, unit.size());
    const Block block = selectedBlock(text, selection);
    Edit edit = blockEdit(block, selection, BlankRows::rewrite, [&](QStringView content) {
        qsizetype removed = 0;
        if (content.startsWith(u'\t'))
            removed = 1;
        else
            while (removed < width && removed < content.size() && content[removed] == u' ')
                ++removed;
        return Rewrite{content.sliced(removed).toString(), -removed};
    });
    // Outdenting only removes, so an unchanged block means nothing to undo.
    if (edit.replacement == slice(text, block.range))
        return std::nullopt;
    return edit;
}

std::optional<Edit> moveLines(QStringView text, TextRange selection, Direction direction)
{
    const TextRange block = selectedLines(text, selection);
    const bool up = direction == Direction::up;
    if (up ? block.location == 0 : block.end() >= text.size())
        return std::nullopt;
    const qsizetype neighbourPosition = up ? block.location - 1 : block.end();
    const TextRange neighbour = lineRange(text, neighbourPosition, neighbourPosition);
    const TextRange both{std::min(block.location, neighbour.location),
                         std::max(block.end(), neighbour.end()) - std::min(block.location, neighbour.location)};

    const auto withLineFeed = [&](TextRange range) {
        QString lines = slice(text, range).toString();
        if (!lines.endsWith(u'\n'))
            lines.append(u'\n');
        return lines;
    };
    const QString blockText = withLineFeed(block);
    const QString neighbourText = withLineFeed(neighbour);
    QString replacement = up ? blockText + neighbourText : neighbourText + blockText;
    // The last line of a text without a final line feed stays without one.
    if (!slice(text, both).endsWith(u'\n'))
        replacement.chop(1);
    const qsizetype newStart = up ? neighbour.location : block.location + neighbourText.size();
    return Edit{both, replacement, {newStart + selection.location - block.location, selection.length}};
}

bool coversWholeLines(QStringView text, TextRange selection)
{
    // Only a line feed may be left unselected: a last line without one ends
    // at the end of the text.
    const TextRange lines = selectedLines(text, selection);
    const bool endsWithLineFeed = slice(text, lines).endsWith(u'\n');
    return selection.location == lines.location &&
           (selection.length == lines.length || (endsWithLineFeed && selection.length == lines.length - 1));
}

Edit duplicate(QStringView text, TextRange selection)
{
    if (selection.length > 0 && !coversWholeLines(text, selection))
        return {{selection.end(), 0}, slice(text, selection).toString(), {selection.end(), selection.length}};
    const TextRange lines = selectedLines(text, selection);
    QString copy = slice(text, lines).toString();
    if (!copy.endsWith(u'\n'))
        copy.prepend(u'\n');
    return {{lines.end(), 0}, copy, {selection.location + copy.size(), selection.length}};
}

std::optional<Edit> toggleComment(QStringView text, TextRange selection, const std::optional<QString>& lineMarker,
                                  const std::optional<SyntaxLanguage::BlockComment>& blockPair)
{
    const Block block = selectedBlock(text, selection);
    QList<QStringView> filled;
    for (const Row& row : block.rows) {
        if (!isBlank(row.content))
            filled.append(row.content);
    }
    if (filled.isEmpty())
        return std::nullopt;
    if (lineMarker)
        return toggleLineMarker(block, selection, filled, *lineMarker);
    if (blockPair)
        return toggleBlockPair(block, selection, filled, *blockPair);
    return std::nullopt;
}

Edit deleteLines(QStringView text, TextRange selection)
{
    const TextRange lines = selectedLines(text, selection);
    // The last line of a text without a final line feed takes the line feed
    // before it along, so no empty line is left behind.
    if (lines.location > 0 && lines.end() == text.size() && !slice(text, lines).endsWith(u'\n')) {
        const qsizetype caret = lineRange(text, lines.location - 1, lines.location - 1).location;
        return {{lines.location - 1, lines.length + 1}, QString(), {caret, 0}};
    }
    return {lines, QString(), {lines.location, 0}};
}

} // namespace LineEdits
