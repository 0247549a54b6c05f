#include "web/outside_links.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

struct Desktop {
    QList<QUrl> asked;
    QList<QUrl> launched;
    Clock::time_point now{};
    // How long the user takes over a question.
    Clock::duration thinking{};

    OutsideLinks links()
    {
        return OutsideLinks(AddressOpener([this](const QUrl& url) { launched.append(url); },
                                          [this](const QUrl& url) {
                                              asked.append(url);
                                              now += thinking;
                                              return true;
                                          }),
                            [this] { return now; });
    }
};

TEST(OutsideLinks, NothingThatNamesThisComputerOrAScriptIsOpenedOrAskedAbout)
{
    Desktop desktop;
    OutsideLinks links = desktop.links();
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "JavaScript:alert(1)", "/etc/passwd", ""}) {
        links.open(QUrl(QString::fromLatin1(url)));
        links.openFromPage(QUrl(QString::fromLatin1(url)));
    }
    EXPECT_TRUE(desktop.asked.isEmpty());
    EXPECT_TRUE(desktop.launched.isEmpty());
}

TEST(OutsideLinks, APageGetsOneQuestionAtATimeCountedFromTheAnswer)
{
    Desktop desktop;
    desktop.thinking = std::chrono::seconds(30);
    OutsideLinks links = desktop.links();
    const QUrl first(u"tavrin://project/6F9619FF-8B86-D011-B42D-00C04FC964FF"_s);
    const QUrl second(u"mailto:someone@example.com"_s);
    links.openFromPage(first);
    desktop.now += std::chrono::seconds(4);
    links.openFromPage(second); // 4 s after the answer, though 34 s after the question
    EXPECT_EQ(desktop.asked, QList<QUrl>{first});

    desktop.now += std::chrono::seconds(2);
    links.openFromPage(second);
    EXPECT_EQ(desktop.asked, (QList<QUrl>{first, second}));
    EXPECT_EQ(desktop.launched, (QList<QUrl>{first, second}));
}

TEST(OutsideLinks, TheAppsOwnScreensAreNeverHeldBack)
{
    Desktop desktop;
    OutsideLinks links = desktop.links();
    const QUrl mail(u"mailto:someone@example.com"_s);
    links.openFromPage(mail);
    links.open(mail);
    links.open(mail);
    EXPECT_EQ(desktop.asked.size(), 3);
}

} // namespace
