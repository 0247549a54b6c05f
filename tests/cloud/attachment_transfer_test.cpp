#include "cloud_account.h"

#include "cloud/attachment_transfer.h"
#include "cloud/cloud_rows.h"
#include "model/bench_fixture.h"
#include "model/project_task.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "platform/test_host.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Attachments carried between a real store on this computer and the stand-in
// backend's bucket, as the signed-in user.
class AttachmentTransfer : public CloudAccount {
protected:
    void SetUp() override
    {
        CloudAccount::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(TestHost::isRunning()) << "attachments must go to a folder of the test's own";
        task = context->insert(ModelObject::make<ProjectTask>(u"Glaze"_s, QString(), TaskColumn::todo, Priority::medium,
                                                              NextKind::doIt, std::nullopt, at(1), 1.0));
        bearerToken = token();
    }

    TaskFile* attach(const QString& name, const QByteArray& bytes, const QString& digest)
    {
        auto* file = context->insert(ModelObject::make<TaskFile>(task->id(), name, bytes.size(), digest, at(1)));
        if (const auto place = TaskAttachments::location(*file)) {
            QDir().mkpath(QFileInfo(*place).absolutePath());
            QFile copy(*place);
            EXPECT_TRUE(copy.open(QIODevice::WriteOnly));
            copy.write(bytes);
        }
        return file;
    }
    static QString digestOf(const QByteArray& bytes)
    {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
    QByteArray keyOf(const TaskFile& file) const { return CloudStore::objectKey(account, file.id()).toLatin1(); }
    void fetchMissing()
    {
        bool done = false;
        QObject owner;
        CloudStore::fetchMissingFiles(handle(), *context, account, bearerToken, &owner, [&done] { done = true; });
        ASSERT_TRUE(waitUntil([&done] { return done; }));
    }
    std::unique_ptr<ModelContext> context = openBench();
    ProjectTask* task = nullptr;
    QString bearerToken;
};

TEST_F(AttachmentTransfer, AFileGoesUpUnderItsLowerCaseKeyAndComesBackWhereItWasMissing)
{
    const QByteArray bytes = "a glaze recipe";
    TaskFile* file = attach(u"recipe.txt"_s, bytes, digestOf(bytes));

    const auto uploaded = sync<bool>(
        [&](QObject* owner, auto done) { CloudStore::upload(handle(), *file, account, bearerToken, owner, done); });
    ASSERT_TRUE(uploaded && *uploaded);
    EXPECT_EQ(keyOf(*file), keyOf(*file).toLower());
    EXPECT_EQ(standIn->storage().object(keyOf(*file)), bytes);

    const QString place = TaskAttachments::location(*file).value();
    ASSERT_TRUE(QFile::remove(place));
    fetchMissing();
    EXPECT_EQ(readAll(place), bytes);
}

// A copy that cannot be read here fails the upload by the file's name, sends
// nothing, and leaves the system's own words to the log.
TEST_F(AttachmentTransfer, ACopyThatCannotBeReadFailsByTheFilesNameAndSendsNothing)
{
    TaskFile* file = attach(u"kiln log.txt"_s, "cone six", QString());
    ASSERT_TRUE(QFile::remove(TaskAttachments::location(*file).value()));

    const auto uploaded = sync<bool>(
        [&](QObject* owner, auto done) { CloudStore::upload(handle(), *file, account, bearerToken, owner, done); });

    ASSERT_FALSE(uploaded);
    const QString shown = uploaded.error().errorDescription();
    EXPECT_TRUE(shown.contains(u"“kiln log.txt” could not be read on this computer"_s)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"No such file"_s)) << shown.toStdString();
    EXPECT_TRUE(requestsTo("/storage/v1/object/task-files/").isEmpty());
}

// What comes down is kept only whole, matching its digest, for a task here,
// within the limit and at a name that is one path component.
TEST_F(AttachmentTransfer, OnlyAWholeMatchingFileIsWrittenAndOnlyAtItsOwnPlace)
{
    const QByteArray bytes = "fired at cone six";
    TaskFile* altered = attach(u"altered.txt"_s, {}, digestOf(bytes));
    TaskFile* huge = attach(u"huge.bin"_s, {}, QString());
    huge->setBytes(CloudStore::largestAttachment + 1);
    TaskFile* climbing = attach(u"../escaped.txt"_s, {}, QString());
    TaskFile* orphan =
        context->insert(ModelObject::make<TaskFile>(QUuid::createUuid(), u"orphan.txt"_s, 3, QString(), at(1)));
    for (TaskFile* file : {altered, huge, climbing, orphan}) {
        if (const auto place = TaskAttachments::location(*file))
            QFile::remove(*place);
        standIn->storage().put(keyOf(*file), "something else");
    }

    fetchMissing();

    EXPECT_FALSE(QFileInfo::exists(TaskAttachments::location(*altered).value())) << "digest differs";
    EXPECT_FALSE(QFileInfo::exists(TaskAttachments::location(*huge).value())) << "past the limit";
    EXPECT_FALSE(QFileInfo::exists(TaskAttachments::location(*orphan).value())) << "no such task here";
    EXPECT_FALSE(QFileInfo::exists(TaskAttachments::root() + u"/escaped.txt"_s));
    EXPECT_EQ(requestsTo("/storage/v1/object/authenticated/").size(), 1)
        << "only the one within every rule is asked for";
}

// Whether a missing copy comes down follows its task as this computer sees
// it, saved or not: a task kept, saved or still new, has its files fetched;
// one removed but not yet saved has none, though its row is still stored.
TEST_F(AttachmentTransfer, AMissingCopyComesDownOnlyForATaskThatLivesHere)
{
    ASSERT_TRUE(context->save());
    ProjectTask* fresh = context->insert(ModelObject::make<ProjectTask>(
        u"Trim"_s, QString(), TaskColumn::todo, Priority::low, NextKind::doIt, std::nullopt, at(2), 2.0));
    ProjectTask* removed = context->insert(ModelObject::make<ProjectTask>(
        u"Wedge"_s, QString(), TaskColumn::todo, Priority::low, NextKind::doIt, std::nullopt, at(3), 3.0));
    ASSERT_TRUE(context->save());
    const std::pair<ProjectTask*, bool> cases[] = {{task, true}, {fresh, true}, {removed, false}};
    QList<std::pair<TaskFile*, bool>> files;
    for (const auto& [owner, fetched] : cases) {
        auto* file = context->insert(ModelObject::make<TaskFile>(owner->id(), u"notes.txt"_s, 4, QString(), at(1)));
        standIn->storage().put(keyOf(*file), "clay");
        files.append({file, fetched});
    }
    ASSERT_TRUE(context->save());
    context->remove(removed);
    ProjectTask* unsaved = context->insert(ModelObject::make<ProjectTask>(
        u"Throw"_s, QString(), TaskColumn::todo, Priority::low, NextKind::doIt, std::nullopt, at(4), 4.0));
    auto* ofUnsaved = context->insert(ModelObject::make<TaskFile>(unsaved->id(), u"notes.txt"_s, 4, QString(), at(1)));
    standIn->storage().put(keyOf(*ofUnsaved), "clay");
    files.append({ofUnsaved, true});

    fetchMissing();

    for (const auto& [file, fetched] : files)
        EXPECT_EQ(QFileInfo::exists(TaskAttachments::location(*file).value()), fetched)
            << file->taskID().toString().toStdString();
}

// A transfer cut short leaves no file, not even a part of one, at the place.
TEST_F(AttachmentTransfer, ADownloadCutShortWritesNothing)
{
    TaskFile* file = attach(u"notes.txt"_s, QByteArray(4096, 'n'), QString());
    const QString place = TaskAttachments::location(*file).value();
    QFile::remove(place);
    standIn->storage().put(keyOf(*file), QByteArray(4096, 'n'));
    standIn->inject("/storage/v1/object/authenticated/", AccountStandIn::Fault::closeMidBody);

    fetchMissing();

    EXPECT_FALSE(QFileInfo::exists(place));
    EXPECT_TRUE(QDir(QFileInfo(place).absolutePath()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    fetchMissing();
    EXPECT_EQ(readAll(place), QByteArray(4096, 'n')) << "the next run tries again";
}

// A record made without a digest is checked by its length, and carries the
// digest of what came down from then on, sent to the account as a change.
TEST_F(AttachmentTransfer, ARecordWithoutADigestKeepsOnlyAFileOfItsLengthAndThenCarriesItsDigest)
{
    const QByteArray bytes = "glaze: 40 feldspar";
    TaskFile* cut = attach(u"cut.txt"_s, bytes, QString());
    TaskFile* whole = attach(u"whole.txt"_s, bytes, QString());
    for (TaskFile* file : {cut, whole}) {
        file->setUpdatedAt(at(2));
        QFile::remove(TaskAttachments::location(*file).value());
    }
    standIn->storage().put(keyOf(*cut), bytes.chopped(1));
    standIn->storage().put(keyOf(*whole), bytes);

    fetchMissing();

    EXPECT_FALSE(QFileInfo::exists(TaskAttachments::location(*cut).value())) << "a byte short";
    EXPECT_TRUE(cut->sha256().isEmpty());
    EXPECT_EQ(cut->updatedAt(), at(2));
    EXPECT_EQ(readAll(TaskAttachments::location(*whole).value()), bytes);
    EXPECT_EQ(whole->sha256(), digestOf(bytes));
    EXPECT_GT(whole->updatedAt(), at(2));
}

TEST_F(AttachmentTransfer, DeletionsGoAHundredKeysARequestAndReachOnlyTheUsersOwn)
{
    QList<QUuid> ids;
    for (int i = 0; i < 250; ++i) {
        ids.append(QUuid::createUuid());
        standIn->storage().put(CloudStore::objectKey(account, ids.last()).toLatin1(), "x");
    }
    const QByteArray othersKey = CloudStore::objectKey(QUuid::createUuid(), ids.first()).toLatin1();
    standIn->storage().put(othersKey, "theirs");

    const auto deleted = sync<void>([&](QObject* owner, auto done) {
        CloudStore::deleteStoredFiles(handle(), ids, account, bearerToken, owner, done);
    });

    ASSERT_TRUE(deleted);
    const QList<QJsonValue> bodies = bodiesTo("/storage/v1/object/task-files");
    ASSERT_EQ(bodies.size(), 3);
    EXPECT_EQ(bodies.at(0)[u"prefixes"_s].toArray().size(), 100);
    EXPECT_EQ(bodies.at(2)[u"prefixes"_s].toArray().size(), 50);
    EXPECT_EQ(bodies.at(0)[u"prefixes"_s].toArray().first().toString(), CloudStore::objectKey(account, ids.first()));
    EXPECT_EQ(standIn->storage().keys(), QList<QByteArray>{othersKey});
}

TEST_F(AttachmentTransfer, RecordsGoUpWithTheirFilesOrAloneAndNeverPastTheLimit)
{
    const QByteArray bytes = "a kiln log";
    TaskFile* here = attach(u"log.txt"_s, bytes, digestOf(bytes));
    TaskFile* elsewhere = attach(u"../elsewhere.txt"_s, {}, QString());
    TaskFile* huge = attach(u"huge.bin"_s, {}, QString());
    huge->setBytes(CloudStore::largestAttachment + 1);
    TaskFile* older = attach(u"older.txt"_s, "old", QString());
    older->setUpdatedAt(at(1));
    for (TaskFile* file : {here, elsewhere, huge})
        file->setUpdatedAt(at(3));

    const auto pushed = sync<qint64>([&](QObject* owner, auto done) {
        CloudStore::pushFiles(handle(), *context, account, at(2), bearerToken, owner, done);
    });

    ASSERT_TRUE(pushed) << qPrintable(pushed.error().errorDescription());
    EXPECT_EQ(*pushed, 2);
    EXPECT_EQ(standIn->storage().keys(), QList<QByteArray>{keyOf(*here)});
    const auto rows = run<QList<CloudRows::TaskFileRow>>([&](TavrinClient& client, QObject* owner, auto done) {
        client.fetchAll<CloudRows::TaskFileRow>(u"task_files"_s, u"id"_s, bearerToken, owner, done);
    });
    ASSERT_TRUE(rows);
    QSet<QUuid> ids;
    for (const auto& row : *rows)
        ids.insert(row.id);
    EXPECT_EQ(ids, (QSet<QUuid>{here->id(), elsewhere->id()}));
}

} // namespace
