// Files attached on the phone land in a folder of their message's own, in a
// folder only the user can reach.

#include "relay/phone_attachments.h"

#include "support/scoped_home.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace MacLink;
using namespace Qt::StringLiterals;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 07777;
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(PhoneAttachments, EachMessageGetsAPrivateFolderOfLastNameComponents)
{
    QTemporaryDir temporary;
    EXPECT_EQ(storeAttachments({}, temporary.path()), QStringList());
    EXPECT_FALSE(QFileInfo::exists(temporary.filePath(u"From the phone"_s)));

    const auto written = storeAttachments({{u"photos/2024/shot.png"_s, "png"},
                                           {QString(), "blank"},
                                           {u".profile"_s, "hidden"},
                                           {u"shot.png"_s, "again"}},
                                          temporary.path());
    ASSERT_TRUE(written) << written.error().message().toStdString();
    ASSERT_EQ(written->size(), 4);
    const QString folder = QFileInfo(written->front()).path();
    EXPECT_EQ(QFileInfo(folder).path(), temporary.filePath(u"From the phone"_s));
    EXPECT_EQ(QFileInfo(folder).fileName().size(), 8);
    EXPECT_EQ(*written, (QStringList{folder + u"/shot.png"_s, folder + u"/Attachment"_s, folder + u"/Attachment"_s,
                                     folder + u"/shot.png"_s}));
    EXPECT_EQ(contentOf(folder + u"/shot.png"_s), "again");
    EXPECT_EQ(contentOf(folder + u"/Attachment"_s), "hidden");
    EXPECT_EQ(modeOf(temporary.filePath(u"From the phone"_s)), 0700u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + u"/shot.png"_s), 0600u);

    // A second message, a folder of its own.
    const auto next = storeAttachments({{u"shot.png"_s, "next"}}, temporary.path());
    ASSERT_TRUE(next);
    EXPECT_NE(QFileInfo(next->front()).path(), folder);
}

TEST(PhoneAttachments, AFolderOthersCanReachIsRefusedAndNothingIsWritten)
{
    struct Case {
        const char* name;
        std::function<void(const QString& shared, const QString& elsewhere)> plant;
        // Giving a folder to another user takes the superuser.
        bool asSuperuser = false;
    };
    const QList<Case> cases{
        {"open to others", [](const QString& shared, const QString&) {
             ::mkdir(QFile::encodeName(shared).constData(), 0777);
             ::chmod(QFile::encodeName(shared).constData(), 0777);
         }},
        {"a link to elsewhere", [](const QString& shared, const QString& elsewhere) {
             ::symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(shared).constData());
         }},
        {"another user's", [](const QString& shared, const QString&) {
             ::mkdir(QFile::encodeName(shared).constData(), 0700);
             (void)::chown(QFile::encodeName(shared).constData(), 65534, 65534);
         }, true},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        if (each.asSuperuser && ::geteuid() != 0)
            continue;
        QTemporaryDir temporary;
        QTemporaryDir elsewhere;
        const QString shared = temporary.filePath(u"From the phone"_s);
        each.plant(shared, elsewhere.path());
        EXPECT_FALSE(storeAttachments({{u"a.txt"_s, "secret"}}, temporary.path()));
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
        EXPECT_TRUE(QDir(shared).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }
}

// The system's temporary folder is every user's: a "From the phone" that
// another user made there first keeps none of this user's files out, as they
// go to the user's own cache folder.
TEST(PhoneAttachments, TheFilesGoToTheUsersOwnFolderWhoeverMadeTheSharedOne)
{
    ScopedHome home;
    QTemporaryDir shared;
    home.set("TMPDIR", shared.path());
    const QByteArray theirs = QFile::encodeName(shared.filePath(u"From the phone"_s));
    ASSERT_EQ(::mkdir(theirs.constData(), 0700), 0);
    // Giving it to another user takes the superuser; opening it to everyone
    // makes it as unusable to one who is not.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(theirs.constData(), 65534, 65534), 0);
    else
        ASSERT_EQ(::chmod(theirs.constData(), 0777), 0);

    const auto written = storeAttachments({{u"notes.txt"_s, "notes"}});
    ASSERT_TRUE(written) << written.error().message().toStdString();
    const QString own = home.path(u"cache/com.brindlecove.Tavrin"_s);
    ASSERT_EQ(written->size(), 1);
    EXPECT_TRUE(written->front().startsWith(own + u"/From the phone/"_s)) << written->front().toStdString();
    EXPECT_EQ(contentOf(written->front()), "notes");
    EXPECT_EQ(modeOf(own), 0700u);
    EXPECT_TRUE(QDir(shared.filePath(u"From the phone"_s)).isEmpty());
}
