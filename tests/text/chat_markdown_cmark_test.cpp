#include "text/chat_markdown.h"

#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

// The block structure the reader gives is held against cmark-gfm, the
// reference reader of GitHub's markdown, on the same inputs. Both sides are
// reduced to one line per block naming its kind and the shape that matters to
// the chat (heading level, list items with depth, marker kind and task box,
// code language and text, table size and alignments, a quote's inner blocks),
// so inline markup and whitespace inside paragraphs do not count.
namespace {

using namespace Qt::StringLiterals;
using ChatMarkdown::Block;

QString alignmentLetter(ChatMarkdown::Table::Alignment alignment)
{
    switch (alignment) {
    case ChatMarkdown::Table::Alignment::leading:
        return u"l"_s;
    case ChatMarkdown::Table::Alignment::center:
        return u"c"_s;
    case ChatMarkdown::Table::Alignment::trailing:
        return u"r"_s;
    }
    return {};
}

QString ourShape(const std::vector<Block>& blocks);

QString ourBlockShape(const Block& block)
{
    switch (block.kind) {
    case Block::Kind::heading:
        return u"h%1"_s.arg(block.level);
    case Block::Kind::paragraph:
        return u"p"_s;
    case Block::Kind::list: {
        QStringList items;
        for (const ChatMarkdown::ListItem& item : block.items) {
            const QString box = item.checked ? (*item.checked ? u"x"_s : u"o"_s) : QString();
            items << u"%1%2%3"_s.arg(item.depth).arg(item.marker == u"•"_s ? u"b"_s : u"n"_s, box);
        }
        return u"list "_s + items.join(u' ');
    }
    case Block::Kind::code:
        return u"code[%1] %2"_s.arg(block.language, block.text);
    case Block::Kind::quote:
        return u"quote(%1)"_s.arg(ourShape(block.blocks));
    case Block::Kind::table: {
        QString alignments;
        for (ChatMarkdown::Table::Alignment alignment : block.table.alignments)
            alignments += alignmentLetter(alignment);
        return u"table %1x%2 %3"_s.arg(block.table.header.size()).arg(block.table.rows.size()).arg(alignments);
    }
    case Block::Kind::rule:
        return u"rule"_s;
    }
    return {};
}

QString ourShape(const std::vector<Block>& blocks)
{
    QStringList lines;
    for (const Block& block : blocks)
        lines << ourBlockShape(block);
    return lines.join(u"; "_s);
}

// Reads cmark-gfm's XML tree into the same shape. Nested lists become the
// flat items of their outermost list with a depth, as the chat draws them.
class CmarkShape {
public:
    explicit CmarkShape(const QByteArray& xml) : m_xml(xml) {}

    QString read()
    {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"document")
                return blocks();
            m_xml.skipCurrentElement();
        }
        return u"(no document)"_s;
    }

private:
    // The block children of the current element, up to its end.
    QString blocks()
    {
        QStringList lines;
        while (m_xml.readNextStartElement())
            lines << block();
        return lines.join(u"; "_s);
    }

    QString block()
    {
        const QString name = m_xml.name().toString();
        if (name == u"heading") {
            const QString level = m_xml.attributes().value(u"level"_s).toString();
            m_xml.skipCurrentElement();
            return u"h"_s + level;
        }
        if (name == u"paragraph") {
            m_xml.skipCurrentElement();
            return u"p"_s;
        }
        if (name == u"thematic_break") {
            m_xml.skipCurrentElement();
            return u"rule"_s;
        }
        if (name == u"code_block") {
            const QString info = m_xml.attributes().value(u"info"_s).toString();
            QString text = m_xml.readElementText();
            if (text.endsWith(u'\n'))
                text.chop(1);
            return u"code[%1] %2"_s.arg(info, text);
        }
        if (name == u"block_quote")
            return u"quote(%1)"_s.arg(blocks());
        if (name == u"list") {
            QStringList items;
            listItems(0, items);
            return u"list "_s + items.join(u' ');
        }
        if (name == u"table")
            return table();
        m_xml.skipCurrentElement();
        return u"?"_s + name;
    }

    // The items of the current list element at `depth`, with those of the
    // lists nested in them one deeper, in reading order.
    void listItems(int depth, QStringList& items)
    {
        const QString kind = m_xml.attributes().value(u"type"_s) == u"ordered" ? u"n"_s : u"b"_s;
        while (m_xml.readNextStartElement()) {
            QString box;
            if (m_xml.name() == u"tasklist")
                box = m_xml.attributes().value(u"completed"_s) == u"true" ? u"x"_s : u"o"_s;
            items << u"%1%2%3"_s.arg(depth).arg(kind, box);
            while (m_xml.readNextStartElement()) {
                if (m_xml.name() == u"list")
                    listItems(depth + 1, items);
                else
                    m_xml.skipCurrentElement();
            }
        }
    }

    QString table()
    {
        qsizetype columns = 0;
        qsizetype rows = 0;
        QString alignments;
        while (m_xml.readNextStartElement()) {
            const bool header = m_xml.name() == u"table_header";
            rows += header ? 0 : 1;
            while (m_xml.readNextStartElement()) {
                if (header) {
                    ++columns;
                    const auto align = m_xml.attributes().value(u"align"_s);
                    alignments += align == u"center" ? u"c"_s : align == u"right" ? u"r"_s : u"l"_s;
                }
                m_xml.skipCurrentElement();
            }
        }
        return u"table %1x%2 %3"_s.arg(columns).arg(rows).arg(alignments);
    }

    QXmlStreamReader m_xml;
};

std::optional<QString> cmarkShape(const QString& cmark, const QString& text)
{
    QProcess process;
    process.start(cmark, {u"-e"_s, u"table"_s, u"-e"_s, u"tasklist"_s, u"-e"_s, u"strikethrough"_s, u"-t"_s,
                          u"xml"_s});
    if (!process.waitForStarted(-1))
        return std::nullopt;
    process.write(text.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return std::nullopt;
    return CmarkShape(process.readAllStandardOutput()).read();
}

struct AgreementCase {
    const char* name;
    const char* text;
};

// Both tables need cmark-gfm on the path.
template <typename Case>
class WithCmark : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        m_cmark = QStandardPaths::findExecutable(u"cmark-gfm"_s);
        if (m_cmark.isEmpty())
            GTEST_SKIP() << "cmark-gfm is not installed";
    }

    QString m_cmark;
};

class ChatMarkdownAgainstCmark : public WithCmark<AgreementCase> {};

TEST_P(ChatMarkdownAgainstCmark, GivesTheSameBlocks)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const std::optional<QString> reference = cmarkShape(m_cmark, text);
    ASSERT_TRUE(reference) << "cmark-gfm did not read the input";
    EXPECT_EQ(ourShape(ChatMarkdown::parse(text)).toStdString(), reference->toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Constructs, ChatMarkdownAgainstCmark,
    testing::Values(
        AgreementCase{"Empty", ""},
        AgreementCase{"HeadingsOfEveryLevel", "# a\n## b\n### c\n#### d\n##### e\n###### f\n####### g\n"},
        AgreementCase{"HeadingWithClosingHashes", "## Title ##\ntext\n"},
        AgreementCase{"ParagraphsSplitByBlankLines", "one\ntwo\n\nthree\n"},
        AgreementCase{"NestedBullets", "- a\n  - b\n    - c\n- d\n"},
        AgreementCase{"OrderedItems", "1. a\n2. b\n10. c\n"},
        AgreementCase{"UnclosedFenceRunsToTheEnd", "```\nopen\nstill"},
        AgreementCase{"TaskBoxes", "- [ ] open\n- [x] done\n- [X] done too\n"},
        AgreementCase{"FencedCodeWithLanguage", "```swift\nlet a = 1\n\nlet b = 2\n```\n"},
        AgreementCase{"TildeFence", "~~~\nplain\n~~~\n"},
        AgreementCase{"LongerFenceClosesOnlyAtItsLength", "````\n```\ninside\n````\n"},
        AgreementCase{"Quote", "> quoted\n> still\n"},
        AgreementCase{"QuoteWithBlocks", "> # h\n> - a\n> - b\n"},
        AgreementCase{"TableWithAlignments", "| a | b | c |\n|:--|:-:|--:|\n| 1 | 2 | 3 |\n| 4 | 5 | 6 |\n"},
        AgreementCase{"TableWithoutOuterPipes", "a | b\n--- | ---\n1 | 2\n"},
        AgreementCase{"Rules", "---\n***\n___\n- - -\n"},
        AgreementCase{"HeadingBeatsList", "# - a\n"},
        AgreementCase{"RuleBeatsList", "* * *\n"},
        AgreementCase{"BlocksInterruptAParagraph", "text\n# h\ntext\n```\ncode\n```\ntext\n> q\n"},
        AgreementCase{"MixedReply", "Done. Here is the change:\n\n```diff\n- old\n+ new\n```\n\n1. Ran the tests\n2. "
                                    "Pushed\n\n| file | lines |\n|---|---:|\n| a.cpp | 3 |\n"}),
    [](const testing::TestParamInfo<AgreementCase>& info) { return std::string(info.param.name); });

// Where the chat's reader reads otherwise on purpose: it is small, looks at
// one line at a time and ends a block at the first line that does not
// continue it. Each case holds both readers to what they give, so a change on
// either side shows here.
struct DifferenceCase {
    const char* name;
    const char* text;
    const char* ours;
    const char* cmark;
};

class ChatMarkdownDiffersFromCmark : public WithCmark<DifferenceCase> {};

TEST_P(ChatMarkdownDiffersFromCmark, AsTheChatReaderMeansTo)
{
    const DifferenceCase& difference = GetParam();
    const QString input = QString::fromUtf8(difference.text);
    EXPECT_EQ(ourShape(ChatMarkdown::parse(input)).toStdString(), difference.ours);
    const std::optional<QString> reference = cmarkShape(m_cmark, input);
    ASSERT_TRUE(reference) << "cmark-gfm did not read the input";
    EXPECT_EQ(reference->toStdString(), difference.cmark);
}

const DifferenceCase differenceCases[] = {
    // No underlined headings: the dashes are a rule after the paragraph.
    {"NoUnderlinedHeadings", "Title\n---\n", "p; rule", "h2"},
    {"NoUnderlinedHeadingsWithEquals", "Title\n===\n", "p", "h1"},
    // No indented code: indented lines are paragraph text.
    {"NoIndentedCode", "    code\n", "p", "code[] code"},
    // No HTML blocks.
    {"NoHtmlBlocks", "<div>\nhi\n</div>\n", "p", "?html_block"},
    // Consecutive items make one list whatever their markers, and blank lines
    // between items vanish; a change of marker starts a new list elsewhere.
    {"AnyMarkersMakeOneList", "- a\n* b\n+ c\n", "list 0b 0b 0b", "list 0b; list 0b; list 0b"},
    {"BlankLinesBetweenItemsKeepTheList", "1. a\n2. b\n\n3) c\n", "list 0n 0n 0n", "list 0n 0n; list 0n"},
    // An unclosed fence keeps every remaining line, the empty one after the
    // text's last line break too.
    {"UnclosedFenceKeepsTheLastEmptyLine", "```\nopen\nstill\n", "code[] open\nstill\n", "code[] open\nstill"},
};

INSTANTIATE_TEST_SUITE_P(Differences, ChatMarkdownDiffersFromCmark, testing::ValuesIn(differenceCases),
                         [](const testing::TestParamInfo<DifferenceCase>& info) { return std::string(info.param.name); });

} // namespace
