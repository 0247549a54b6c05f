#include "app/app_state.h"
#include "app/app_wide.h"
#include "app/tavrin_app_delegate.h"
#include "platform/defaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class OpenFromOutside : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder")));
        QFile file(dir.filePath(QStringLiteral("notes.md")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir;
    Defaults defaults{dir.filePath(QStringLiteral("settings.ini"))};
    AppWide wide{defaults};
    AppState state{wide, std::nullopt, std::nullopt};
};

TEST_F(OpenFromOutside, FilesAndFoldersBecomeRequestsAndEverythingElseIsOnlyLogged)
{
    QSignalSpy files(&state, &AppState::fileRequestChanged);
    QSignalSpy folders(&state, &AppState::folderRequestChanged);
    QSignalSpy code(&state, &AppState::codeRequestChanged);
    QSignalSpy pendingCode(&state, &AppState::pendingCodeLinkChanged);

    TavrinAppDelegate::openURLs({dir.filePath(QStringLiteral("notes.md"))}, state);
    ASSERT_TRUE(state.fileRequest());
    EXPECT_EQ(state.fileRequest()->file, QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.md"))));

    TavrinAppDelegate::openURLs({QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder"))).toString()}, state);
    EXPECT_EQ(state.folderRequest(), QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder"))));
    const int fileCount = files.count(), folderCount = folders.count();

    // None of these changes anything: nothing there, another scheme, links
    // that do not parse.
    TavrinAppDelegate::openURLs({dir.filePath(QStringLiteral("missing.md")), QStringLiteral("https://example.com/x"),
                                 QStringLiteral("javascript:alert(1)"), QStringLiteral("tavrin://code/a/b?branch=-f"),
                                 QStringLiteral("tavrin://code/a/b/c"), QStringLiteral("tavrin://project/not-a-uuid"),
                                 QStringLiteral("tavrin://shell/rm")},
                                state);
    EXPECT_EQ(files.count(), fileCount);
    EXPECT_EQ(folders.count(), folderCount);
    EXPECT_EQ(code.count(), 0);
    EXPECT_EQ(pendingCode.count(), 0);
}

TEST_F(OpenFromOutside, AFileInNoCheckoutOpensInAWindowOfItsOwnAndOneInACheckoutIsARequest)
{
    QStringList windows;
    TavrinAppDelegate::openFileWindow = [&windows](const QString& path) { windows.append(path); };
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("repo")));
    QProcess git;
    git.start(QStringLiteral("git"), {QStringLiteral("init"), QStringLiteral("-q"), dir.filePath(QStringLiteral("repo"))});
    ASSERT_TRUE(git.waitForFinished(30'000) && git.exitCode() == 0);
    QFile inRepo(dir.filePath(QStringLiteral("repo/main.c")));
    ASSERT_TRUE(inRepo.open(QIODevice::WriteOnly));
    inRepo.close();

    TavrinAppDelegate::openURLs({dir.filePath(QStringLiteral("notes.md")), dir.filePath(QStringLiteral("repo/main.c"))},
                                state);
    TavrinAppDelegate::openFileWindow = nullptr;
    EXPECT_EQ(windows, QStringList{dir.filePath(QStringLiteral("notes.md"))});
    ASSERT_TRUE(state.fileRequest());
    EXPECT_EQ(state.fileRequest()->file, QUrl::fromLocalFile(dir.filePath(QStringLiteral("repo/main.c"))));
}

TEST(OutsideRequests, OptionsAreDroppedAndPathsMadeAbsolute)
{
    const QStringList requests = TavrinAppDelegate::outsideRequests(
        {QStringLiteral("/usr/bin/tavrin"), QStringLiteral("--at-login"), QStringLiteral("-platform"),
         QStringLiteral("notes.md"), QStringLiteral("tavrin://task/6F9619FF-8B86-D011-B42D-00C04FC964FF")});
    EXPECT_EQ(requests, (QStringList{QDir::current().absoluteFilePath(QStringLiteral("notes.md")),
                                     QStringLiteral("tavrin://task/6F9619FF-8B86-D011-B42D-00C04FC964FF")}));
}

} // namespace
