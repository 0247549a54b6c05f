/*
 * Checks how a chat row or a reply's Markdown becomes a ChatPicture, a set of placed texts, boxes
 * and shapes, without showing a widget. A test lays its input out at one fixed width and then
 * reads the finished picture: it finds a text by its exact content and checks its colour, font,
 * line count or place. Texts are mostly looked up by content rather than by index, so pieces may
 * be added or reordered without breaking those checks.
 */
#include "chat/chat_row_layout.h"
#include "chat/markdown_blocks_layout.h"
#include "ui/font_faces.h"
#include "ui/gs_font.h"

#include <QTextLine>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr double layoutWidth = 400;

// Without an output argument the row holds no output at all, which differs from an output that is
// present but empty. The text is 41 characters repeated 8 times, 328 in all, so at layoutWidth it
// needs more than two lines.
ChatRow layoutToolRow(std::optional<QString> tool, std::optional<QString> output = std::nullopt)
{
    return ChatRow{.id = u"t"_s,
                   .kind = ChatRow::Kind::tool,
                   .text = u"a long command line that runs on and on, "_s.repeated(8),
                   .tool = std::move(tool),
                   .output = std::move(output)};
}

// The texts of a picture, in order.
QStringList texts(const ChatPicture& picture)
{
    QStringList found;
    for (const ChatPicture::Text& text : picture.texts)
        found << text.layout->text();
    return found;
}

// Takes the first text that matches exactly, so a string that occurs twice yields the earlier one.
// A miss records a failure and still returns a valid reference, the picture's first text, so the
// picture must hold at least one.
const ChatPicture::Text& textOf(const ChatPicture& picture, const QString& text)
{
    for (const ChatPicture::Text& candidate : picture.texts)
        if (candidate.layout->text() == text)
            return candidate;
    ADD_FAILURE() << "no text " << text.toStdString();
    return picture.texts.front();
}

// Counts only lines that hold characters, so a text cut after its second line counts as 2 even if
// its layout has empty lines left over.
int shownLines(const ChatPicture::Text& text)
{
    int lines = 0;
    for (int index = 0; index < text.layout->lineCount(); ++index)
        lines += text.layout->lineAt(index).textLength() > 0 ? 1 : 0;
    return lines;
}

} // namespace

TEST(ChatRowLayoutTest, ToolIcons)
{
    // Names match by exact case: "bash" has a glyph of its own, while "Bash" gets the same one as
    // an unlisted tool or a row with no tool name.
    const struct {
        std::optional<QString> tool;
        QString glyph;
    } cases[] = {
        {u"askuserquestion"_s, u"?"_s},       {u"bash"_s, QString(QChar(0xF120))}, {u"write"_s, QString(QChar(0xF304))},
        {u"edit"_s, QString(QChar(0xF304))},  {u"multiedit"_s, QString(QChar(0xF304))},
        {u"glob"_s, QString(QChar(0xF002))},  {u"grep"_s, QString(QChar(0xF002))},
        {u"Bash"_s, QString(QChar(0xF15B))},  {u"webfetch"_s, QString(QChar(0xF15B))},
        {std::nullopt, QString(QChar(0xF15B))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChatRowLayout::toolIcon(layoutToolRow(c.tool)), c.glyph) << c.tool.value_or(u"none"_s).toStdString();
}

TEST(ChatRowLayoutTest, OutputIsCutAtItsLimit)
{
    // A text of exactly the limit passes unchanged. One character more and the tail is dropped for
    // a line break and an ellipsis, so the result ends up two characters longer than the limit.
    const QString whole(ChatRowLayout::outputLimit, u'x');
    EXPECT_EQ(ChatRowLayout::outputText(whole), whole);
    EXPECT_EQ(ChatRowLayout::outputText(whole + u'y'), whole + u"\n…"_s);
}

TEST(ChatRowLayoutTest, AClosedToolRowKeepsTwoLinesAndOpensOntoItsOutput)
{
    const Look look;
    const ChatRow bare = layoutToolRow(u"bash"_s);
    EXPECT_FALSE(ChatRowLayout::opens(bare)) << "a row without output does not open";
    const ChatPicture closed = ChatRowLayout::layout(bare, ChatRowLayout::Output::closed, look, layoutWidth);
    // The icon, then the call's text, cut after its second line.
    ASSERT_EQ(closed.texts.size(), 2u);
    // The closed text must be a plain leading part of the command, so an ellipsis added at the cut
    // would fail here.
    EXPECT_TRUE(bare.text.startsWith(closed.texts[1].layout->text()));
    EXPECT_EQ(shownLines(closed.texts[1]), 2);

    // The string is null but the optional holds it, so whether a row opens has to depend on the
    // optional being set, not on the text being non-empty.
    const ChatRow empty = layoutToolRow(u"bash"_s, QString());
    EXPECT_TRUE(ChatRowLayout::opens(empty)) << "an empty output still opens";
    const ChatPicture openEmpty = ChatRowLayout::layout(empty, ChatRowLayout::Output::open, look, layoutWidth);
    // Looking the text up by the whole command also shows that an open row drops the two-line cut.
    EXPECT_GT(shownLines(textOf(openEmpty, empty.text)), 2);
    EXPECT_TRUE(openEmpty.boxes.empty()) << "but shows no box";

    const QString longLine = u"0123456789"_s.repeated(100);
    const ChatRow withOutput = layoutToolRow(u"bash"_s, longLine);
    const ChatPicture open = ChatRowLayout::layout(withOutput, ChatRowLayout::Output::open, look, layoutWidth);
    ASSERT_EQ(open.boxes.size(), 1u);
    EXPECT_GT(open.boxes[0].range(), 0) << "a long output line scrolls sideways";
    EXPECT_EQ(shownLines(textOf(open, longLine)), 1) << "and never wraps";
}

TEST(ChatRowLayoutTest, DeniedAndFailedToolRows)
{
    const Look look;
    ChatRow row = layoutToolRow(u"bash"_s, u"boom"_s);
    // Both flags are set together, so this fixes the combined look and does not tell which flag
    // causes which part of it.
    row.denied = true;
    row.failed = true;
    const ChatPicture picture = ChatRowLayout::layout(row, ChatRowLayout::Output::open, look, layoutWidth);
    EXPECT_TRUE(texts(picture).contains(u"denied"_s));
    EXPECT_EQ(textOf(picture, u"denied"_s).colour, look.palette.danger);
    EXPECT_TRUE(textOf(picture, row.text).layout->font().strikeOut());
    // The slack is there because QColor stores alpha as an integer, so 0.6 may not come back
    // exactly.
    EXPECT_NEAR(textOf(picture, row.text).colour.alphaF(), 0.6, 0.01);
    EXPECT_EQ(textOf(picture, ChatRowLayout::toolIcon(row)).colour, look.palette.danger);
    // rgb() leaves the alpha out on both sides, so this compares the hue alone and the next line
    // checks the fading.
    EXPECT_EQ(textOf(picture, u"boom"_s).colour.rgb(), look.palette.danger.rgb());
    EXPECT_NEAR(textOf(picture, u"boom"_s).colour.alphaF(), 0.8, 0.01);
}

TEST(ChatRowLayoutTest, MessagesShowTheirMarkdownAsTypedAndRepliesRenderIt)
{
    const Look look;
    const QString markdown = u"**bold** and `code`"_s;
    const ChatPicture you =
        ChatRowLayout::layout(ChatRow{.id = u"1"_s, .kind = ChatRow::Kind::you, .text = markdown},
                              ChatRowLayout::Output::closed, look, layoutWidth);
    // Comparing the whole list also shows that the row holds no further text, such as an icon or a
    // name.
    EXPECT_EQ(texts(you), QStringList{markdown});
    const ChatPicture reply =
        ChatRowLayout::layout(ChatRow{.id = u"2"_s, .kind = ChatRow::Kind::claude, .text = markdown},
                              ChatRowLayout::Output::closed, look, layoutWidth);
    // The bold, plain and code parts share one layout, so they wrap as a single paragraph and are
    // found as one string.
    EXPECT_EQ(texts(reply), QStringList{u"bold and code"_s});
}

TEST(ChatRowLayoutTest, AReplyOfFiftyMegabytesShowsItsStart)
{
    // That is 52,428,800 characters, or about 100 MB in a QString, so the layout has to cut the
    // text rather than shape all of it.
    const QString huge(50 * 1024 * 1024, u'x');
    const ChatPicture picture =
        ChatRowLayout::layout(ChatRow{.id = u"1"_s, .kind = ChatRow::Kind::claude, .text = huge},
                              ChatRowLayout::Output::closed, Look{}, layoutWidth);
    ASSERT_FALSE(picture.texts.empty());
    EXPECT_TRUE(picture.texts.back().layout->text().endsWith(
        u"… %1 more characters are not shown."_s.arg(huge.size() - ChatRowLayout::textLimit)));
}

TEST(MarkdownBlocksLayoutTest, ListsIndentByLevelAndLineUpTheirMarkers)
{
    // The 1.6 here and the one given to indentUnit() below have to agree, or the expected indent
    // belongs to another size.
    const Look look{Palette::darkTavrin(), Theme::dark, 1.6};
    // The four spaces before "- deep" matter: the text after "10. " starts in column 4, so the
    // bullet nests inside that item. The unindented bullets after it start a new list.
    const ChatPicture picture =
        MarkdownBlocksLayout::layout(u"9. nine\n10. ten\n    - deep\n- [x] done\n- [ ] later"_s, look, layoutWidth);
    const double unit = MarkdownBlocksLayout::indentUnit(1.6);
    const ChatPicture::Text& nine = textOf(picture, u"9."_s);
    const ChatPicture::Text& ten = textOf(picture, u"10."_s);
    EXPECT_NEAR(nine.bounds.right(), ten.bounds.right(), 0.5) << "markers line up on their right";
    // Measures from text to text, not from marker to marker, so the width of "10." does not enter
    // into the step.
    EXPECT_NEAR(textOf(picture, u"deep"_s).origin.x() - textOf(picture, u"ten"_s).origin.x(), unit, 0.5);
    EXPECT_TRUE(texts(picture).contains(u"☑"_s));
    EXPECT_TRUE(texts(picture).contains(u"☐"_s));
    EXPECT_EQ(textOf(picture, u"done"_s).colour, look.palette.ink3);
    EXPECT_EQ(textOf(picture, u"later"_s).colour, look.palette.ink);
}

TEST(MarkdownBlocksLayoutTest, CodeAndTablesKeepTheirLinesAndScrollSideways)
{
    const QString wide = u"x"_s.repeated(300);
    // The fence's info string is "sh run", of which only the first word counts as the language.
    // The blank lines keep the code, the table and the quote apart as blocks.
    const ChatPicture picture = MarkdownBlocksLayout::layout(
        u"```sh run\n"_s + wide + u"\n```\n\n| a | b |\n|---|---|\n| "_s + wide + u" | 2 |\n\n> > quoted"_s, Look{},
        layoutWidth);
    ASSERT_EQ(picture.boxes.size(), 2u);
    for (const ChatPicture::Box& box : picture.boxes)
        EXPECT_GT(box.range(), 0);
    EXPECT_TRUE(texts(picture).contains(u"sh"_s)) << "the code block's language";
    // The same 300 letters stand in the code and in a table cell, and textOf() looks at whichever
    // comes first in the picture.
    EXPECT_EQ(shownLines(textOf(picture, wide)), 1);
    // Bars are told from other shapes only by being exactly 3 wide, so another shape of that width
    // would be counted too.
    const double bars = double(std::ranges::count_if(
        picture.shapes, [](const ChatPicture::Shape& shape) { return shape.rect.width() == 3; }));
    EXPECT_EQ(bars, 2) << "a quote in a quote shows two bars";
}

TEST(MarkdownBlocksLayoutTest, InlineCodeIsSetInTheMonospacedFaceOnTheSunkGround)
{
    const Look look;
    const ChatPicture picture = MarkdownBlocksLayout::layout(u"# Run `make`\n\nthen [docs](https://x.org)"_s, look,
                                                             layoutWidth);
    const ChatPicture::Text& heading = textOf(picture, u"Run make"_s);
    const QList<QTextLayout::FormatRange> formats = heading.layout->formats();
    // Only the code carries a format range. "Run " fills positions 0 to 3, so the range starts at
    // 4.
    ASSERT_EQ(formats.size(), 1);
    EXPECT_EQ(formats[0].start, 4);
    EXPECT_EQ(formats[0].format.background().color(), look.palette.sunk);
    // The expected font comes from platformFont() as well, so the check holds whatever family and
    // point size that gives on the machine running it.
    const QFont code = GSFont::platformFont(QString::fromLatin1(FontFaces::mono), 11.5);
    EXPECT_EQ(formats[0].format.font().family(), code.family());
    EXPECT_DOUBLE_EQ(formats[0].format.font().pointSizeF(), code.pointSizeF());
    const ChatPicture::Text& paragraph = textOf(picture, u"then docs"_s);
    ASSERT_EQ(paragraph.links.size(), 1);
    EXPECT_EQ(paragraph.links[0].address, u"https://x.org"_s);
}
