#include "platform/default_apps.h"
#include "support/wait_until.h"
#include "web/outside_links.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// Plays the user, the launcher and the clock at once, and answers yes to each question.
struct Desktop {
    QList<QUrl> asked;
    QList<QUrl> launched;
    Clock::time_point now{};
    // How long the user takes over a question.
    Clock::duration thinking{};

    // The callbacks hold this object's address, so it must stay in place and outlive the links
    // made from it. The clock is read through a callback too, so moving `now` takes effect on
    // links that already exist.
    OutsideLinks links()
    {
        return OutsideLinks(AddressOpener([this](const QUrl& url) { launched.append(url); },
                                          [this](const QUrl& url) {
                                              asked.append(url);
                                              // Time passes while the question stands, as it does
                                              // with a real modal box, so the answer comes later
                                              // than the asking.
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
    // Both ways in get each address, since the limit on questions applies to pages alone but this
    // refusal must hold for either.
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

    // The clock now reads 36 s, 6 s after the answer, and the question is asked. The pause thus
    // ends somewhere after 4 s and by 6 s. The link dropped at 34 s was not queued: `second`
    // appears once in the list.
    desktop.now += std::chrono::seconds(2);
    links.openFromPage(second);
    EXPECT_EQ(desktop.asked, (QList<QUrl>{first, second}));
    EXPECT_EQ(desktop.launched, (QList<QUrl>{first, second}));
}

TEST(OutsideLinks, TheAppsOwnScreensAreNeverHeldBack)
{
    Desktop desktop;
    // The clock stands still in this test, so all three questions fall on the same instant, and
    // even one raised by a page does not delay the app's own.
    OutsideLinks links = desktop.links();
    const QUrl mail(u"mailto:someone@example.com"_s);
    links.openFromPage(mail);
    links.open(mail);
    links.open(mail);
    EXPECT_EQ(desktop.asked.size(), 3);
}

// The desktop's mail application, installed in the tests' own home and named
// the default for mail links; gone again with the object.
class MailApplication {
public:
    MailApplication()
    {
        const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
        // The first file describes the application and supplies the name the question shows; the
        // second makes it the default for mailto.
        m_files = {applications + u"/kiln-mail.desktop"_s, DefaultApps::userListPath()};
        write(m_files[0], "[Desktop Entry]\nType=Application\nName=Kiln Mail\nExec=kiln-mail %u\n");
        write(m_files[1], "[Default Applications]\nx-scheme-handler/mailto=kiln-mail.desktop\n");
    }
    ~MailApplication()
    {
        for (const QString& file : m_files)
            QFile::remove(file);
    }

private:
    // ASSERT macros return from the function they stand in and cannot be used in a constructor, so
    // the steps live here. A failure is recorded and ends only this write.
    static void write(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QStringList m_files;
};

TEST(OutsideLinks, TheQuestionNamesTheApplicationAndCutsALongAddress)
{
    MailApplication mail;
    // The address has 30 characters before the 400 letters, 430 in all, so a cut at 300 leaves 270
    // of the letters.
    const QUrl address(u"mailto:glaze@example.com?body="_s + QString(400, u'k'));
    const std::optional<AddressOpener::Question> question = AddressOpener::questionFor(address);
    ASSERT_TRUE(question);
    EXPECT_EQ(question->message, u"Open this link in Kiln Mail?"_s);
    EXPECT_EQ(question->address, address.toString().left(300));
    // No application takes the scheme: nothing to ask about, nothing opens.
    EXPECT_FALSE(AddressOpener::questionFor(QUrl(u"gopher://kiln.example/1"_s)));

    // The real question: Return cancels, "Open" opens.
    QList<QUrl> launched;
    const AddressOpener opener([&launched](const QUrl& url) { launched.append(url); });
    QStringList shown;
    // Must be called before the link is opened: open() blocks inside the modal box, and the timer
    // fires from that box's event loop. An empty answer presses Return, which takes the default
    // button; another text clicks the button labelled exactly so.
    const auto answerWith = [&shown](const QString& answer) {
        QTimer::singleShot(0, qApp, [&shown, answer] {
            QMessageBox* box = nullptr;
            ASSERT_TRUE(waitUntil([&] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); }));
            shown = {box->text(), box->informativeText()};
            if (answer.isEmpty())
                return QTest::keyClick(box, Qt::Key_Return);
            for (QAbstractButton* button : box->buttons())
                if (button->text() == answer)
                    return QTest::mouseClick(button, Qt::LeftButton);
        });
    };
    answerWith(QString());
    EXPECT_FALSE(opener.open(address));
    EXPECT_EQ(shown, (QStringList{u"Open this link in Kiln Mail?"_s, address.toString().left(300)}));
    EXPECT_TRUE(launched.isEmpty());
    answerWith(u"Open"_s);
    EXPECT_TRUE(opener.open(address));
    EXPECT_EQ(launched, QList<QUrl>{address});
    // No answer is prepared here, because no box may appear; one that did would have nobody to
    // close it.
    EXPECT_FALSE(opener.open(QUrl(u"gopher://kiln.example/1"_s)));
    EXPECT_EQ(launched.size(), 1);
}

} // namespace
