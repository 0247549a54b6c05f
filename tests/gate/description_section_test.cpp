/*
 * Checks how a description in Markdown becomes rich text and which of its links can be followed.
 * Two tests call DescriptionText::html directly, and two build a DescriptionSection on the
 * fixture's host and look at its body label. Both of the latter change the fixture's inputs before
 * they call makeState. Links are held back at two points, when the text is made and again when the
 * label reports an activated address, and each point has its own checks.
 */
#include "gate_side_fixture.h"

#include "gate/description_section.h"
#include "gate/description_text.h"
#include "ui/font_faces.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The addresses of the anchors in rich text, in order.
QStringList anchors(const QString& html)
{
    QStringList found;
    // Matches only anchors whose first attribute is href, and returns the address as it stands in
    // the markup, with entities left undecoded.
    static const QRegularExpression href(u"<a href=\"([^\"]*)\""_s);
    for (const QRegularExpressionMatch& match : href.globalMatch(html))
        found.append(match.captured(1));
    return found;
}

TEST(DescriptionText, ReadsInlineMarkdownAndKeepsOnlyLinksTheBenchMayFollow)
{
    struct Case {
        const char* name;
        QString body;
        // Empty when only the links of the case are compared.
        QString html;
        QStringList links;
    };
    // The expected code span takes its family from FontFaces, so it follows a change of the mono
    // font. In the case of other schemes, the address javascript:alert(1) has brackets of its own:
    // the expected "b" shows that no stray ")" is left behind.
    const QList<Case> cases = {
        {"emphasis, code and strikethrough",
         u"**Fast** and *calm*, `x < y` and ~~old~~"_s,
         u"<b>Fast</b> and <i>calm</i>, <code style=\"font-family:'%1'\">x &lt; y</code> and <s>old</s>"_s.arg(
             FontFaces::face(QString::fromLatin1(FontFaces::mono))->family),
         {}},
        {"an underscore inside a word is a letter",
         u"snake_case_name and _this_"_s,
         u"snake_case_name and <i>this</i>"_s,
         {}},
        {"markup typed into the body stays text",
         u"<script>alert(1)</script> & <b>"_s,
         u"&lt;script&gt;alert(1)&lt;/script&gt; &amp; &lt;b&gt;"_s,
         {}},
        {"block syntax and line breaks are kept as typed", u"# Title\n- item"_s, u"# Title<br>- item"_s, {}},
        {"web, mail and the app's own links stay",
         u"[docs](https://example.com/a?b=1) <http://example.org> [mail](mailto:a@example.com) "
         u"[task](tavrin://task/0C4B1E7A-0000-4000-8000-000000000001) <someone@example.com>"_s,
         QString(),
         {u"https://example.com/a?b=1"_s, u"http://example.org"_s, u"mailto:a@example.com"_s,
          u"tavrin://task/0C4B1E7A-0000-4000-8000-000000000001"_s, u"mailto:someone@example.com"_s}},
        {"other schemes are shown as their text",
         u"[a](ftp://example.com/f) [b](javascript:alert(1)) [c](file:///etc/passwd) <ssh://host>"_s,
         u"a b c ssh://host"_s,
         {}},
        {"an image shows its description", u"![the graph](https://example.com/g.png)"_s, u"the graph"_s, {}},
        {"a bracket that makes no link stays", u"[not a link] (x)"_s, u"[not a link] (x)"_s, {}},
    };
    for (const Case& c : cases) {
        const QString html = DescriptionText::html(c.body, u"#00ff00"_s, 17.4);
        // Runs for every case, so an empty list asserts that the text holds no anchor.
        EXPECT_EQ(anchors(html), c.links) << c.name;
        if (!c.html.isEmpty()) {
            // Takes off the outer div, whose attributes are not compared. Without a match the
            // capture is null, which fails against the non-empty text expected.
            static const QRegularExpression wrapper(u"^<div[^>]*>(.*)</div>$"_s,
                                                    QRegularExpression::DotMatchesEverythingOption);
            EXPECT_EQ(wrapper.match(html).captured(1), c.html) << c.name;
        }
    }
}

TEST(DescriptionText, ShowsTheFirstFourThousandCharactersWholly)
{
    // The emoji is a surrogate pair and fills UTF-16 units 4000 and 4001, so a cut after exactly
    // 4000 units would split it.
    const QString body = QString(3999, u'a') + u"\U0001F600"_s + QString(1000, u'b');
    const QString html = DescriptionText::html(body, u"#000"_s, 17.4);
    EXPECT_TRUE(html.contains(QString(3999, u'a') + u"\U0001F600</div>"_s)) << "the emoji is whole and last";
    // Searches the whole markup, the div's attributes included, so a "b" in the style would fail
    // here too.
    EXPECT_FALSE(html.contains(u'b'));
}

TEST_F(GateSideTest, TheDescriptionWaitsForTheWholeReadUnlessAskedForEarly)
{
    // The blanks and the line break around the text must be gone from the label, as the check on
    // its text shows below.
    inputs.subject.body = u"  Keeps the session.\n"_s;
    GateViewState& screen = makeState();
    DescriptionSection section(screen, *actions, AddressOpener(), &host);
    host.show();
    EXPECT_FALSE(section.body()->isVisibleTo(&host));
    EXPECT_TRUE(section.placeholder()->isVisibleTo(&host));

    // Every file read, and one key more than there are files.
    record->setReadFileIDs({inputs.files[0].id, inputs.files[1].id, inputs.files[2].id, u"left"_s});
    settle();
    // Four stored keys stand against three files, so testing the two counts for equality would
    // keep the body hidden.
    EXPECT_TRUE(section.body()->isVisibleTo(&host));
    EXPECT_TRUE(section.body()->text().contains(u">Keeps the session.</div>"_s));

    // With no files there is nothing left to read, yet the body must still wait for the button.
    inputs.files.clear();
    DescriptionSection noFiles(makeState(), *actions, AddressOpener(), &host);
    // The host is already on screen, and a child added to a visible parent stays hidden until it
    // is shown itself.
    noFiles.show();
    EXPECT_FALSE(noFiles.body()->isVisibleTo(&host));
    QTest::mouseClick(noFiles.showButton(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(noFiles.body()->isVisibleTo(&host));
    EXPECT_FALSE(noFiles.showButton()->isVisibleTo(&host));
}

// Links reach the opener as the label hands them over: a web page opens at
// once, the app's own link only once the user agrees, a scheme the
// description did not keep never.
TEST_F(GateSideTest, DescriptionLinksOpenOnlyAsTheirSchemeAllows)
{
    inputs.subject.body = u"[page](https://example.com/p) [task](tavrin://task/0C4B1E7A-0000-4000-8000-"
                          u"000000000001) [ftp](ftp://example.com/f)"_s;
    // The opener's callbacks hold these lists and `agree` by reference, so all three are declared
    // before it.
    QList<QUrl> launched;
    QList<QUrl> asked;
    bool agree = false;
    const AddressOpener opener([&](const QUrl& url) { launched.append(url); },
                               [&](const QUrl& url) {
                                   asked.append(url);
                                   return agree;
                               });
    GateViewState& screen = makeState();
    // Shows the body although no file has been read.
    screen.setShowsDescriptionEarly(true);
    DescriptionSection section(screen, *actions, opener, &host);
    const QStringList links = anchors(section.body()->text());
    // Two of three: the ftp address was left as text. The test stops here on a mismatch because
    // both entries are indexed below.
    ASSERT_EQ(links.size(), 2);

    Q_EMIT section.body()->linkActivated(links[0]);
    EXPECT_EQ(launched, QList<QUrl>{QUrl(u"https://example.com/p"_s)});
    EXPECT_TRUE(asked.isEmpty());

    Q_EMIT section.body()->linkActivated(links[1]);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(launched.size(), 1) << "declined";
    agree = true;
    // Agreeing once is not remembered: this activation asks again, which brings `asked` to two.
    Q_EMIT section.body()->linkActivated(links[1]);
    EXPECT_EQ(launched.size(), 2);
    EXPECT_EQ(launched.back().scheme(), u"tavrin"_s);

    // Whatever the label hands over, nothing else is followed.
    for (const QString& other : {u"ftp://example.com/f"_s, u"file:///etc/passwd"_s, u"javascript:alert(1)"_s})
        Q_EMIT section.body()->linkActivated(other);
    // Both counts stay at two, so the other schemes are neither opened nor offered to the user.
    EXPECT_EQ(launched.size(), 2);
    EXPECT_EQ(asked.size(), 2);
}

} // namespace
