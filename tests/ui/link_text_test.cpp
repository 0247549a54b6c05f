/*
 * Checks how web links are found in free text, turned into HTML and shown as chips.
 * LinkText::links gives the distinct addresses in the order they appear, and the chip test feeds
 * such a list to LinkChips. LinkText::linkedText works on the whole text instead, so there a
 * repeated address is linked each time. Clicks on chips are observed through a handler the test
 * sets.
 */
#include "ui/kit_button.h"
#include "ui/link_chips.h"
#include "ui/link_text.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Strings let the tables hold plain literals and make a failed comparison readable.
QStringList texts(const QList<QUrl>& urls)
{
    QStringList result;
    for (const QUrl& url : urls)
        result.append(url.toString());
    return result;
}

struct LinksCase {
    const char* name;
    QString text;
    QStringList expected;
};

class FindingLinks : public testing::TestWithParam<LinksCase> {};

TEST_P(FindingLinks, KeepsDistinctWebLinksInOrder)
{
    EXPECT_EQ(texts(LinkText::links(GetParam().text)), GetParam().expected);
}

// Scheme and host come back in lower case, so a link's spelling in the text may differ from the
// result. A closing bracket is dropped when it belongs to the sentence, as after /page, but kept
// when it closes one opened inside the link, as in Thing_(idea).
INSTANTIATE_TEST_SUITE_P(
    Cases, FindingLinks,
    testing::Values(
        LinksCase{"Empty", QString(), {}},
        LinksCase{"SameLinkTwiceGivesOne",
                  QStringLiteral("see https://example.com/a and https://example.com/a again"),
                  {QStringLiteral("https://example.com/a")}},
        LinksCase{"CapitalSchemeCounts", QStringLiteral("HTTPS://Example.com/x"), {QStringLiteral("https://example.com/x")}},
        LinksCase{"MailAddressIsNoWebLink", QStringLiteral("write to ana@example.com or mailto:bo@example.org"), {}},
        LinksCase{"OtherSchemesAreDropped", QStringLiteral("ftp://files.example.com file:///etc/passwd"), {}},
        LinksCase{"WwwIsReadAsHttp", QStringLiteral("at www.example.com."), {QStringLiteral("http://www.example.com")}},
        LinksCase{"SentencePunctuationIsNotPartOfTheLink",
                  QStringLiteral("(see https://example.com/page), then https://example.com/b?x=1."),
                  {QStringLiteral("https://example.com/page"), QStringLiteral("https://example.com/b?x=1")}},
        LinksCase{"BalancedBracketsStay",
                  QStringLiteral("https://en.example.org/wiki/Thing_(idea)"),
                  {QStringLiteral("https://en.example.org/wiki/Thing_(idea)")}}),
    [](const testing::TestParamInfo<LinksCase>& info) { return std::string(info.param.name); });

TEST(LinkedText, LinksEveryOccurrenceAndEscapesTheRest)
{
    // The same address stands here twice on purpose: links would give it once, but both places
    // must be clickable.
    const QString html = LinkText::linkedText(QStringLiteral("a <b> https://x.example/ & https://x.example/"));
    EXPECT_EQ(html.count(QStringLiteral("<a href=\"https://x.example/\"")), 2);
    EXPECT_TRUE(html.contains(QStringLiteral("a &lt;b&gt; ")));
    EXPECT_TRUE(html.contains(QStringLiteral(" &amp; ")));
    EXPECT_FALSE(LinkText::linkedText(QStringLiteral("ana@example.com")).contains(QStringLiteral("<a ")));
    // Even empty text gets the wrapper, whose pre-wrap style keeps runs of spaces and line breaks
    // as they were written.
    EXPECT_EQ(LinkText::linkedText(QString()), QStringLiteral("<span style=\"white-space: pre-wrap\"></span>"));
}

TEST(LinkChips, ShowsTheFirstSixHostsAndOpensTheClickedLink)
{
    QString text;
    // The leading space keeps each address apart from the one before. Seven is one more than the
    // chips shown.
    for (int i = 1; i <= 7; ++i)
        text += QStringLiteral(" https://site%1.example/page").arg(i);
    const QList<QUrl> urls = LinkText::links(text);
    ASSERT_EQ(urls.size(), 7);

    QWidget window;
    auto* chips = new LinkChips(&window);
    QList<QUrl> opened;
    // The handler only records the address, so the click can be compared with the list.
    chips->setOpenUrl([&](const QUrl& url) { opened.append(url); });
    chips->setUrls(urls);
    window.show();
    // Lets the pending show and layout events run before a button is clicked.
    QCoreApplication::processEvents();

    const QList<KitButton*> buttons = chips->findChildren<KitButton*>();
    ASSERT_EQ(buttons.size(), LinkChips::maximumChips);
    EXPECT_EQ(buttons[0]->toolTip(), "https://site1.example/page");
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    // Comparing the whole list also proves that one click opens one link.
    EXPECT_EQ(opened, QList<QUrl>{urls[1]});
}

TEST(LinkChips, NoLinksTakeNoRoomAndAHostlessLinkShowsWhole)
{
    QWidget window;
    auto* chips = new LinkChips(&window);
    // A child of a hidden window is never visible, so the check below means something only once
    // the window is shown.
    window.show();
    EXPECT_FALSE(chips->isVisible());
    // A host with letters outside ASCII is labelled in its encoded form.
    EXPECT_EQ(LinkChips::chipLabel(QUrl(QStringLiteral("https://bücher.example/x"))), "xn--bcher-kva.example");
    // With a single slash the address has a path but no host, so the label falls back to the full
    // text.
    EXPECT_EQ(LinkChips::chipLabel(QUrl(QStringLiteral("http:/no-host"))), "http:/no-host");
}

} // namespace
