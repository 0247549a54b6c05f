#include "editor/card_text.h"
#include "editor/completion_popup.h"
#include "editor/info_popup.h"
#include "editor_fixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

DiffEditorStyle cardStyle()
{
    return ShownEditor::style();
}

// The format at one position of a card's text; the last range that covers it
// wins, as when the card applies them in order.
QTextCharFormat formatAt(const CardText& text, qsizetype position)
{
    QTextCharFormat format;
    for (const QTextLayout::FormatRange& range : text.formats) {
        if (position >= range.start && position < range.start + range.length)
            format.merge(range.format);
    }
    return format;
}

bool isCode(const QTextCharFormat& format)
{
    return format.font().family() == cardStyle().font.family();
}

// A paragraph, a fenced block with a language after the fence and a last
// paragraph with a code span: three blocks parted by blank lines, the code in
// the editor's face, the code span in that face at the body's size.
TEST(CardText, RendersParagraphsAndCodeBlocks)
{
    const CardText text = CardText::render(
        u"Adds **two** numbers.\n\n```ts\nadd(1, 2)\n```\nReturns `number`.\n---\nEnd."_s, cardStyle(), 2000);
    EXPECT_EQ(text.text, u"Adds two numbers.\n\nadd(1, 2)\n\nReturns number.\n\nEnd."_s);
    EXPECT_FALSE(isCode(formatAt(text, 0)));
    EXPECT_TRUE(formatAt(text, text.text.indexOf(u"two"_s)).font().bold());
    EXPECT_TRUE(isCode(formatAt(text, text.text.indexOf(u"add("_s))));
    const QTextCharFormat span = formatAt(text, text.text.indexOf(u"number."_s));
    EXPECT_TRUE(isCode(span));
    EXPECT_EQ(span.font().pointSizeF(), CardText::bodyFont(cardStyle()).pointSizeF());
}

TEST(CardText, EdgesOfTheMarkdown)
{
    const CardText open = CardText::render(u"Intro\n```\nlet x\nlet y"_s, cardStyle(), 2000);
    EXPECT_EQ(open.text, u"Intro\n\nlet x\nlet y"_s);
    EXPECT_TRUE(isCode(formatAt(open, open.text.indexOf(u"let y"_s))));

    // A paragraph keeps its line breaks.
    EXPECT_EQ(CardText::render(u"@param fn the call\n@param wait *ms*"_s, cardStyle(), 2000).text,
              u"@param fn the call\n@param wait ms"_s);

    const CardText cut = CardText::render(QString(2500, u'a'), cardStyle(), 2000);
    EXPECT_EQ(cut.text, QString(2000, u'a') + u"…"_s);
    // The cut never leaves half of a character.
    const CardText emoji = CardText::render(QString(1999, u'a') + u"\U0001F600 more"_s, cardStyle(), 2000);
    EXPECT_EQ(emoji.text, QString(1999, u'a') + u"…"_s);
    // Markdown too long to read says it was cut, though what was read fits.
    QString links;
    while (links.size() < 20000)
        links += u"[x](https://example.com/a/long/way/down/the/site) "_s;
    EXPECT_TRUE(CardText::render(links, cardStyle(), 2000).text.endsWith(u"x x…"_s));
}

// Only web links stay links, in the accent colour; any other scheme is plain
// text that nothing opens.
TEST(CardText, KeepsOnlyWebLinks)
{
    const struct {
        QString markdown;
        std::optional<QUrl> link;
    } cases[] = {
        {u"[docs](https://example.com/a)"_s, QUrl(u"https://example.com/a"_s)},
        {u"[docs](http://example.com)"_s, QUrl(u"http://example.com"_s)},
        {u"[docs](file:///etc/passwd)"_s, std::nullopt},
        {u"[docs](javascript:alert(1))"_s, std::nullopt},
        {u"[docs](vscode://open)"_s, std::nullopt},
    };
    for (const auto& each : cases) {
        const CardText text = CardText::render(each.markdown, cardStyle(), 2000);
        EXPECT_EQ(text.text, u"docs"_s);
        EXPECT_EQ(text.linkAt(1), each.link) << each.markdown.toStdString();
        EXPECT_EQ(formatAt(text, 1).foreground().color() == cardStyle().accent, each.link.has_value());
    }
}

TEST(CardText, SignatureMarksTheActiveParameterAndTheOverload)
{
    SignatureHelp help{u"max(int a, int b)"_s, {{4, 5}, {11, 5}}, 1, std::nullopt, std::pair<qint64, qint64>{2, 3}};
    const CardText text = CardText::signature(help, cardStyle());
    EXPECT_EQ(text.text, u"max(int a, int b)   2/3"_s);
    EXPECT_EQ(formatAt(text, 11).foreground().color(), cardStyle().accent);
    EXPECT_TRUE(formatAt(text, 11).font().bold());
    EXPECT_EQ(formatAt(text, 4).foreground().color(), cardStyle().ink);
    EXPECT_EQ(formatAt(text, 20).foreground().color(), cardStyle().gutterInk);

    help.overload.reset();
    help.active = 7;
    EXPECT_EQ(CardText::signature(help, cardStyle()).text, u"max(int a, int b)"_s);
}

// A card grows with its text up to eighteen lines, and cuts what follows.
TEST(InfoPopup, ShowsAtMostEighteenLines)
{
    const auto heightOf = [](int lines) {
        QStringList code;
        for (int line = 0; line < lines; ++line)
            code.append(u"line %1"_s.arg(line));
        InfoPopup card;
        card.apply(cardStyle());
        card.setText(CardText::render(u"```\n"_s + code.join(u'\n') + u"\n```"_s, cardStyle(), 2000));
        return card.fittingSize().height();
    };
    EXPECT_LT(heightOf(17), heightOf(18));
    EXPECT_EQ(heightOf(18), heightOf(30));
}

// The list's keyboard moves wrap by one and stop at the ends by ten, and the
// selected row always stays among the ten visible ones.
TEST(CompletionPopup, MovesAndScrollsWithinItsRows)
{
    const auto itemsOf = [](int count) {
        QList<CompletionItem> items;
        for (int i = 0; i < count; ++i)
            items.append(CompletionItem{.label = u"item%1"_s.arg(i)});
        return items;
    };
    CompletionPopup list;
    list.setStyle(cardStyle());
    list.show(itemsOf(3), 2);
    list.move(1);
    EXPECT_EQ(list.selected(), 0);
    list.move(10);
    EXPECT_EQ(list.selected(), 2);

    list.show(itemsOf(12), 11);
    EXPECT_EQ(list.top(), 2);
    list.show(itemsOf(30), 3);
    list.scrollRows(3);
    list.move(-1);
    EXPECT_EQ(list.selected(), 2);
    EXPECT_EQ(list.top(), 2);
    list.scrollRows(100);
    EXPECT_EQ(list.top(), 20);
    list.scrollRows(-100);
    EXPECT_EQ(list.top(), 0);
    // A small turn of the wheel down shows the next row, up the one before.
    list.resize(list.fittingSize());
    QWidget* rows = list.childAt(10, 10);
    ASSERT_NE(rows, nullptr);
    for (const int turn : {-120, -120, 120}) {
        QWheelEvent wheel(QPointF(10, 10), rows->mapToGlobal(QPointF(10, 10)), {}, {0, turn}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(rows, &wheel);
    }
    EXPECT_EQ(list.top(), 1);
    EXPECT_EQ(list.selected(), 2);
    EXPECT_EQ(list.fittingSize().height(), 10 * list.rowHeight() + 8);

    // Without detail or documentation there is no card beside the rows.
    list.show(itemsOf(1), 0);
    EXPECT_TRUE(list.detail().isHidden());
    EXPECT_EQ(list.fittingSize(), QSize(240, list.rowHeight() + 8));
    CompletionItem documented{.label = u"x"_s, .detail = u"int x"_s, .documentation = u"The *x*."_s};
    list.show({documented}, 0);
    EXPECT_FALSE(list.detail().isHidden());
    EXPECT_EQ(list.detail().text().text, u"int x\n\nThe x."_s);
    EXPECT_GT(list.fittingSize().width(), 240 + 6);
}

} // namespace
