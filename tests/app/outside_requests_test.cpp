#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/outside_requests.h"
#include "app/tavrin_app_delegate.h"
#include "platform/defaults.h"
#include "platform/recent_documents.h"
#include "support/git_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Two windows' states, a repository with a linked worktree, and the waits,
// beeps and windows of their own the routing asks for, kept to look at.
class OutsideRequestsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_git.init(u"app"_s);
        m_git.write(u"app/main.c"_s, "int x;\n");
        m_git.commit(u"app"_s);
        m_git.git(u"app"_s, {u"worktree"_s, u"add"_s, u"-q"_s, u"-b"_s, u"side"_s, m_git.path(u"side"_s)});
        m_git.write(u"loose/notes.md"_s, "notes\n");
        ASSERT_TRUE(QDir(m_git.root()).mkpath(u"folder"_s));
        m_side.codeRequests().setShownCheckout(canonical(u"side"_s));
    }

    QString canonical(const QString& relative) const { return QFileInfo(m_git.path(relative)).canonicalFilePath(); }
    QString recentList() const { return m_git.path(u"recently-used.xbel"_s); }

    OutsideRequests routing()
    {
        return OutsideRequests({
            .frontState = [this]() -> AppState& { return m_front; },
            .stateShowing = [this](const QString& checkout) -> AppState& {
                return m_side.codeRequests().shownCheckout() == checkout ? m_side : m_front;
            },
            .openFileWindow = [this](const QString& path) { m_fileWindows.append(path); },
            .hasFileWindowDraft = [this](const QString& path) { return m_drafted.contains(path); },
            .after =
                [this](std::chrono::milliseconds wait, std::function<void()> then) {
                    m_waits.append({wait, std::move(then)});
                },
            .alert = [this] { ++m_beeps; },
            .recentList = recentList(),
        });
    }

    GitFixture m_git;
    Defaults m_defaults{m_git.path(u"settings.ini"_s)};
    AppWide m_wide{m_defaults};
    AppState m_front{m_wide, std::nullopt, std::nullopt};
    AppState m_side{m_wide, std::nullopt, std::nullopt};
    QStringList m_fileWindows;
    // The files a file window keeps a draft of.
    QStringList m_drafted;
    QList<std::pair<std::chrono::milliseconds, std::function<void()>>> m_waits;
    int m_beeps = 0;
};

TEST_F(OutsideRequestsTest, AFileGoesToTheWindowShowingItsCheckoutAndAnyOtherToAWindowOfItsOwn)
{
    OutsideRequests outside = routing();

    outside.openAll({m_git.path(u"side/main.c"_s), m_git.path(u"loose/notes.md"_s), m_git.path(u"app/.git/config"_s)});

    ASSERT_TRUE(m_side.codeRequests().fileRequest().has_value());
    EXPECT_EQ(m_side.codeRequests().fileRequest()->checkout.toLocalFile(), canonical(u"side"_s));
    EXPECT_EQ(m_side.codeRequests().fileRequest()->repository.toLocalFile(), canonical(u"app"_s));
    EXPECT_EQ(m_side.codeRequests().fileRequest()->path, u"main.c"_s);
    EXPECT_FALSE(m_front.codeRequests().fileRequest().has_value());
    EXPECT_EQ(m_fileWindows, (QStringList{canonical(u"loose/notes.md"_s), canonical(u"app/.git/config"_s)}));
    EXPECT_EQ(RecentDocuments::read(recentList()),
              (QStringList{canonical(u"app/.git/config"_s), canonical(u"loose/notes.md"_s),
                           canonical(u"side/main.c"_s)}));

    outside.openAll({m_git.path(u"app/main.c"_s)});
    ASSERT_TRUE(m_front.codeRequests().fileRequest().has_value());
    EXPECT_EQ(m_front.codeRequests().fileRequest()->checkout.toLocalFile(), canonical(u"app"_s));
}

// A file deleted since its window's draft was kept still opens, as its
// draft; one gone with nothing kept of it is refused.
TEST_F(OutsideRequestsTest, AMissingFileOpensOnlyWhenItsWindowKeepsADraftOfIt)
{
    OutsideRequests outside = routing();
    m_drafted = {m_git.path(u"loose/gone.md"_s)};
    outside.openAll({m_git.path(u"loose/gone.md"_s), m_git.path(u"loose/never.md"_s)});
    EXPECT_EQ(m_fileWindows, QStringList{m_git.path(u"loose/gone.md"_s)});
    EXPECT_EQ(m_beeps, 1);
}

TEST_F(OutsideRequestsTest, AFileNoWindowTookInTimeOpensInAWindowOfItsOwn)
{
    OutsideRequests outside = routing();
    outside.openAll({m_git.path(u"app/main.c"_s), m_git.path(u"side/main.c"_s)});
    ASSERT_EQ(m_waits.size(), 2);
    EXPECT_EQ(m_waits[0].first, std::chrono::milliseconds(OutsideRequests::takeWait));

    // The side window took its file; the front window did not.
    const std::optional<FileRequest> taken = m_side.codeRequests().fileRequest();
    m_side.codeRequests().setFileRequest(std::nullopt);
    for (const auto& [wait, then] : m_waits)
        then();

    EXPECT_EQ(m_fileWindows, QStringList{canonical(u"app/main.c"_s)});
    EXPECT_FALSE(m_front.codeRequests().fileRequest().has_value());

    // A newer request for the same window outlives the older one's wait.
    m_waits.clear();
    m_fileWindows.clear();
    outside.openAll({m_git.path(u"app/main.c"_s)});
    outside.openAll({m_git.path(u"app/main.c"_s)});
    const QUuid newer = m_front.codeRequests().fileRequest()->id;
    m_waits.first().second();
    ASSERT_TRUE(m_front.codeRequests().fileRequest().has_value());
    EXPECT_EQ(m_front.codeRequests().fileRequest()->id, newer);
    EXPECT_TRUE(m_fileWindows.isEmpty());
}

TEST_F(OutsideRequestsTest, FoldersAndLinksGoToTheFrontWindowAndWhatCannotOpenBeeps)
{
    QSignalSpy folders(&m_front.codeRequests(), &CodeRequests::folderRequestChanged);
    QSignalSpy code(&m_front.codeRequests(), &CodeRequests::codeRequestChanged);
    QSignalSpy pendingCode(&m_front.codeRequests(), &CodeRequests::pendingCodeLinkChanged);
    OutsideRequests outside = routing();

    outside.openAll({QUrl::fromLocalFile(m_git.path(u"folder"_s)).toString()});
    EXPECT_EQ(m_front.codeRequests().folderRequest(), QUrl::fromLocalFile(canonical(u"folder"_s)));
    EXPECT_EQ(RecentDocuments::read(recentList()), QStringList{canonical(u"folder"_s)});

    outside.openAll({u"tavrin://code/acme/app"_s});
    EXPECT_EQ(pendingCode.count(), 1);

    // None of these changes anything: nothing there, another scheme, links
    // that do not parse.
    const QStringList refused{m_git.path(u"missing.md"_s),  u"https://example.com/x"_s,
                              u"javascript:alert(1)"_s,      u"tavrin://code/a/b?branch=-f"_s,
                              u"tavrin://code/a/b/c"_s,      u"tavrin://project/not-a-uuid"_s,
                              u"tavrin://shell/rm"_s};
    outside.openAll(refused);
    EXPECT_EQ(m_beeps, refused.size());
    EXPECT_EQ(folders.count(), 1);
    EXPECT_EQ(code.count(), 0);
    EXPECT_EQ(pendingCode.count(), 1);
    EXPECT_TRUE(m_fileWindows.isEmpty());
    EXPECT_EQ(RecentDocuments::read(recentList()), QStringList{canonical(u"folder"_s)});
}

TEST_F(OutsideRequestsTest, TheOpenDialogTakesFilesAndFoldersAlike)
{
    OutsideRequests outside = routing();
    const auto choose = [&](const QStringList& names) {
        QTimer::singleShot(0, qApp, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->setDirectory(m_git.root());
            QStringList quoted;
            for (const QString& name : names)
                quoted.append(u'"' + name + u'"');
            dialog->selectFile(quoted.join(u' '));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        outside.chooseAndOpen(nullptr);
    };

    choose({u"folder"_s});
    EXPECT_EQ(m_front.codeRequests().folderRequest(), QUrl::fromLocalFile(canonical(u"folder"_s)));

    m_front.codeRequests().setFolderRequest(std::nullopt);
    choose({u"loose"_s, u"app"_s});
    EXPECT_EQ(m_front.codeRequests().folderRequest(), QUrl::fromLocalFile(canonical(u"app"_s)));
    EXPECT_EQ(RecentDocuments::read(recentList()),
              (QStringList{canonical(u"app"_s), canonical(u"loose"_s), canonical(u"folder"_s)}));
}

TEST(OutsideArguments, OptionsAreDroppedAndPathsMadeAbsolute)
{
    const QStringList requests = TavrinAppDelegate::outsideRequests(
        {QStringLiteral("/usr/bin/tavrin"), QStringLiteral("--at-login"), QStringLiteral("-platform"),
         QStringLiteral("notes.md"), QStringLiteral("tavrin://task/6F9619FF-8B86-D011-B42D-00C04FC964FF")});
    EXPECT_EQ(requests, (QStringList{QDir::current().absoluteFilePath(QStringLiteral("notes.md")),
                                     QStringLiteral("tavrin://task/6F9619FF-8B86-D011-B42D-00C04FC964FF")}));
}

} // namespace
