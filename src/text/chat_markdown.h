#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The small markdown reader of agents' replies and of a checkout's markdown
// files. `parse` cuts a text into a flat list of blocks one line at a time;
// `inlineText` reads the text of one block into runs of emphasis, code and
// links. Both are pure, total and safe on any thread: a line that fits no
// rule is paragraph text, and what the inline reader cannot read stays plain.
// It knows no underlined headings, indented code blocks or HTML.
namespace ChatMarkdown {

struct ListItem {
    // "•" for every bullet; an ordered item's digits and "." or ")".
    QString marker;
    // The nesting level, 0 for the outermost.
    int depth = 0;
    QString text;
    // Absent without a task box; only bullets carry one.
    std::optional<bool> checked;

    friend bool operator==(const ListItem&, const ListItem&) = default;
};

struct Table {
    enum class Alignment { leading, center, trailing };

    QStringList header;
    // Exactly one per header cell.
    QList<Alignment> alignments;
    // Each exactly as long as the header.
    QList<QStringList> rows;

    friend bool operator==(const Table&, const Table&) = default;
};

struct Block {
    enum class Kind { heading, paragraph, list, code, quote, table, rule };

    Kind kind = Kind::paragraph;
    // A heading's, 1 to 6.
    int level = 0;
    // A heading's or a paragraph's text, a code block's content.
    QString text;
    // A code block's language; empty when none was given.
    QString language;
    QList<ListItem> items;
    // A quote's blocks.
    std::vector<Block> blocks;
    Table table;

    static Block heading(int level, const QString& text);
    static Block paragraph(const QString& text);
    static Block list(const QList<ListItem>& items);
    static Block code(const QString& language, const QString& text);
    static Block quote(std::vector<Block> blocks);
    static Block tableBlock(const Table& table);
    static Block rule();

    friend bool operator==(const Block&, const Block&) = default;
};

// The blocks of `text`, in order; "\r\n" counts as "\n".
std::vector<Block> parse(const QString& text);

// The line tests `parse` is made of.
int indentWidth(const QString& line);
struct Fence {
    QString fence;
    QString language;

    friend bool operator==(const Fence&, const Fence&) = default;
};
std::optional<Fence> fenceOpening(const QString& trimmed);
std::optional<Block> headingLine(const QString& trimmed);
bool isRule(const QString& trimmed);
QStringList cells(const QString& line);
std::optional<QList<Table::Alignment>> alignmentRow(const QString& line);
struct ListLine {
    int indent = 0;
    ListItem item;
};
std::optional<ListLine> listItem(const QString& line);
bool startsBlock(const QString& line);

// One stretch of inline text with the same look.
struct Span {
    enum Style { emphasis = 1, strong = 2, strikethrough = 4, code = 8 };

    qsizetype start = 0;
    qsizetype length = 0;
    // A set of `Style` bits.
    int styles = 0;
    // Empty when the stretch is no link.
    QString link;

    friend bool operator==(const Span&, const Span&) = default;
};

struct InlineText {
    // The characters shown, without the markup.
    QString text;
    // Only the stretches that carry a style or a link, in order.
    QList<Span> spans;

    friend bool operator==(const InlineText&, const InlineText&) = default;
};

// The schemes a link may keep; a link with another scheme, or none, stays
// its text alone.
bool isLinkScheme(const QString& address);

// Emphasis ("*", "_"), strong emphasis, strikethrough ("~~"), code spans,
// links ("[text](address)", "<address>") and images (their alt text alone,
// never loaded). Line breaks and runs of spaces stay as written.
InlineText inlineText(const QString& text);

} // namespace ChatMarkdown
