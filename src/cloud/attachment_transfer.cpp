#include "cloud/attachment_transfer.h"

#include "account/backend_config.h"
#include "account/supabase_auth.h"
#include "cloud/cloud_rows.h"
#include "cloud/pulled_apply.h"
#include "cloud/row_push.h"
#include "model/id_lookup.h"
#include "model/project_task.h"
#include "model/task_attachments.h"
#include "model/task_file.h"
#include "platform/atomic_write_batch.h"
#include "platform/background_work.h"
#include "platform/log.h"
#include "platform/store/model_context.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

#include <memory>

using namespace Qt::StringLiterals;

namespace CloudStore {
namespace {

constexpr qsizetype keysPerDeletion = 100;

std::optional<QUrl> storageAddress(const Handle& store, const QString& path)
{
    return BackendConfig::address(store.auth->config().baseURL, u"storage/v1/"_s + path);
}

HTTPTransport::Request storageRequest(const Handle& store, const QUrl& url, const QByteArray& method,
                                      const QString& token)
{
    HTTPTransport::Request request{.url = url, .method = method, .headers = {}, .body = {}, .timeout = requestTimeout};
    authorize(request, store, token);
    return request;
}

SyncError unconfigured()
{
    return SyncError{SupabaseError::of(SupabaseError::Kind::notConfigured)};
}

// The file of an attachment on this computer, when its name allows one.
std::optional<QString> fileOf(const TaskFile& file)
{
    const auto location = TaskAttachments::location(file);
    return location ? std::optional(*location) : std::nullopt;
}

// Writes the bytes beside the place and renames them into it: the place holds
// the whole file or what it held before.
std::expected<void, QString> keep(const QString& place, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(place).absolutePath()))
        return std::unexpected(u"The folder could not be made."_s);
    return AtomicWriteBatch::replace(QFile::encodeName(place), bytes);
}

// What a run of transfers carries from one attachment to the next: the
// attachments still to go, in order, and what every request needs.
struct TransferRun {
    Handle store;
    ModelContext& model;
    QList<QUuid> attachments;
    QUuid user;
    QString token;
    QPointer<const QObject> context;
};

// One download run, one request at a time.
class Downloads : public std::enable_shared_from_this<Downloads>, private TransferRun {
public:
    Downloads(TransferRun run, std::function<void()> done) : TransferRun(std::move(run)), m_done(std::move(done)) {}

    void next()
    {
        if (attachments.isEmpty() || !context)
            return finish();
        const QUuid id = attachments.takeFirst();
        const auto url = storageAddress(store, u"object/authenticated/task-files/"_s + objectKey(user, id));
        if (!url)
            return finish();
        store.transport->send(
            storageRequest(store, *url, "GET", token), context,
            [self = shared_from_this(), id](std::expected<HTTPTransport::Response, TransportError> reply) {
                self->landed(id, std::move(reply));
            });
    }

private:
    void landed(const QUuid& id, std::expected<HTTPTransport::Response, TransportError> reply)
    {
        if (!reply) {
            const SupabaseError lost{.kind = SupabaseError::Kind::transport, .transport = reply.error()};
            qCCritical(lcCloud, "Stopped downloading attachments: %s", qPrintable(lost.errorDescription()));
            return finish();
        }
        // The store may have changed while the request was out.
        TaskFile* file = fetchWithId<TaskFile>(id, model);
        if (!file) {
            return next();
        }
        if (reply->status < 200 || reply->status > 299) {
            qCWarning(lcCloud, "%s isn't in the account yet (%d)", qPrintable(file->name()), reply->status);
            return next();
        }
        // A connection that closed early can still hand over what came:
        // fewer bytes than announced are a part, never the file. (An encoded
        // body announces its encoded length, so only a plain one is counted.)
        bool counted = false;
        const qint64 announced = reply->header("Content-Length").toLongLong(&counted);
        if (counted && reply->header("Content-Encoding").isEmpty() && announced != reply->body.size()) {
            qCCritical(lcCloud, "%s came down incomplete; left out", qPrintable(file->name()));
            return next();
        }
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(reply->body, QCryptographicHash::Sha256).toHex());
        // A record without a digest (one whose maker had none to give) is
        // checked by its length at least.
        const bool unchecked = file->sha256().isEmpty();
        if (unchecked ? reply->body.size() != file->bytes() : file->sha256() != digest) {
            qCCritical(lcCloud, "%s came down different from what was attached; left out", qPrintable(file->name()));
            return next();
        }
        const std::optional<QString> place = fileOf(*file);
        if (!place)
            return next();
        if (auto kept = keep(*place, reply->body); !kept) {
            qCCritical(lcCloud, "Couldn't keep %s: %s", qPrintable(file->name()), qPrintable(kept.error()));
            return next();
        }
        ++m_written;
        // Its digest is known now: the record carries it, here and, sent
        // again, to the account, so every later download is checked by it.
        if (unchecked) {
            file->setSha256(digest);
            file->setUpdatedAt(bumped(file->updatedAt(), QDateTime::currentDateTimeUtc()));
        }
        next();
    }

    void finish()
    {
        if (m_written > 0)
            qCDebug(lcCloud, "Downloaded %lld attachments", qlonglong(m_written));
        if (m_done)
            std::exchange(m_done, nullptr)();
    }

    std::function<void()> m_done;
    qint64 m_written = 0;
};

// One push of attachment records, one upload at a time, then one upsert.
class Uploads : public std::enable_shared_from_this<Uploads>, private TransferRun {
public:
    Uploads(TransferRun run, Done<qint64> done) : TransferRun(std::move(run)), m_done(std::move(done)) {}

    void next()
    {
        if (!context)
            return;
        if (attachments.isEmpty())
            return upsertRows(store, m_rows, QString::fromLatin1(CloudRows::TaskFileRow::table), token, context,
                              std::move(m_done));
        TaskFile* file = fetchWithId<TaskFile>(attachments.takeFirst(), model);
        if (!file)
            return next();
        const std::optional<QString> place = fileOf(*file);
        if (!place || !QFileInfo::exists(*place)) {
            // The record travels without its file, which lives elsewhere.
            m_rows.append(CloudRows::TaskFileRow::of(*file, user));
            return next();
        }
        upload(store, *file, user, token, context,
               [self = shared_from_this(),
                row = CloudRows::TaskFileRow::of(*file, user)](std::expected<bool, SyncError> stored) {
                   if (!stored)
                       return self->m_done(std::unexpected(stored.error()));
                   if (*stored)
                       self->m_rows.append(row);
                   self->next();
               });
    }

private:
    Done<qint64> m_done;
    QList<CloudRows::TaskFileRow> m_rows;
};

} // namespace

QString objectKey(const QUuid& user, const QUuid& attachment)
{
    return user.toString(QUuid::WithoutBraces).toLower() + u'/' + attachment.toString(QUuid::WithoutBraces).toLower();
}

void upload(const Handle& store, const TaskFile& file, const QUuid& user, const QString& token, const QObject* context,
            Done<bool> done)
{
    const std::optional<QString> place = fileOf(file);
    QFile source(place.value_or(QString()));
    if (!place || !source.open(QIODevice::ReadOnly)) {
        // The copy on this computer is what failed, not the backend: say which
        // file, and keep the system's words for the log.
        qCWarning(lcCloud, "Couldn't read %s to upload it: %s", qPrintable(file.name()),
                  qPrintable(place ? source.errorString() : u"it has no place on this computer"_s));
        return done(std::unexpected(SyncError{SupabaseError{
            .kind = SupabaseError::Kind::store,
            .message = u"The attached file “%1” could not be read on this computer, so it was not uploaded. "
                       "Check that it is still in the task, or remove it and attach it again."_s.arg(file.name())}}));
    }
    const auto url = storageAddress(store, u"object/task-files/"_s + objectKey(user, file.id()));
    if (!url)
        return done(std::unexpected(unconfigured()));
    HTTPTransport::Request request = storageRequest(store, *url, "POST", token);
    request.headers.removeIf([](const HTTPTransport::Header& header) {
        return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0;
    });
    request.headers.append(HTTPTransport::Header("Content-Type", "application/octet-stream"));
    request.headers.append(HTTPTransport::Header("x-upsert", "true"));
    request.body = source.readAll();
    store.transport->send(
        request, context,
        [name = file.name(), done = std::move(done)](std::expected<HTTPTransport::Response, TransportError> reply) {
            if (!reply)
                return done(std::unexpected(
                    SyncError{SupabaseError{.kind = SupabaseError::Kind::transport, .transport = reply.error()}}));
            if (reply->status == 413) {
                qCWarning(lcCloud, "The account refused %s as too large; it stays on this computer", qPrintable(name));
                return done(false);
            }
            if (reply->status >= 200 && reply->status <= 299)
                return done(true);
            const QString text = QString::fromUtf8(reply->body);
            if (text.contains(u"bucket not found"_s, Qt::CaseInsensitive))
                return done(std::unexpected(SyncError{Problem::needsMigration(u"the task-files bucket"_s)}));
            done(std::unexpected(SyncError{SupabaseError::rejection(reply->status, text)}));
        });
}

void pushFiles(const Handle& store, ModelContext& model, const QUuid& user, const std::optional<QDateTime>& since,
               const QString& token, const QObject* context, Done<qint64> done)
{
    QList<QUuid> changed;
    for (const TaskFile* file : TaskAttachments::allFiles(model))
        if ((!since || file->updatedAt() > *since) && file->bytes() <= largestAttachment)
            changed.append(file->id());
    std::make_shared<Uploads>(TransferRun{store, model, std::move(changed), user, token, context}, std::move(done))
        ->next();
}

void deleteStoredFiles(const Handle& store, const QList<QUuid>& attachments, const QUuid& user, const QString& token,
                       const QObject* context, Done<void> done)
{
    if (attachments.isEmpty())
        return done({});
    const auto url = storageAddress(store, u"object/task-files"_s);
    if (!url)
        return done(std::unexpected(unconfigured()));
    QJsonArray keys;
    for (const QUuid& id : attachments.first(std::min(keysPerDeletion, attachments.size())))
        keys.append(objectKey(user, id));
    HTTPTransport::Request request = storageRequest(store, *url, "DELETE", token);
    request.body = QJsonDocument(QJsonObject{{u"prefixes"_s, keys}}).toJson(QJsonDocument::Compact);
    send(store, request, context,
         [store, rest = attachments.mid(keysPerDeletion), user, token, context = QPointer<const QObject>(context),
          done = std::move(done)](std::expected<HTTPTransport::Response, SyncError> reply) mutable {
             if (!reply)
                 return done(std::unexpected(reply.error()));
             if (rest.isEmpty() || !context)
                 return done({});
             deleteStoredFiles(store, rest, user, token, context, std::move(done));
         });
}

namespace {

// The attachments within the limit of tasks in `model` whose file is not on
// this computer.
QList<QUuid> missingFiles(ModelContext& model)
{
    // Usually no copy is missing: only the tasks of the files that are
    // missing are looked up, never every task of the bench.
    QList<const TaskFile*> absent;
    QList<QUuid> ofTasks;
    for (const TaskFile* file : TaskAttachments::allFiles(model)) {
        const std::optional<QString> place = fileOf(*file);
        if (file->bytes() <= largestAttachment && place && !QFileInfo::exists(*place)) {
            absent.append(file);
            ofTasks.append(file->taskID());
        }
    }
    QSet<QUuid> tasks;
    if (!absent.isEmpty())
        for (const ProjectTask* task :
             fetchWithAnyId<ProjectTask>(u"id"_s, ofTasks, model).value_or(QList<ProjectTask*>{}))
            tasks.insert(task->id());
    QList<QUuid> missing;
    for (const TaskFile* file : absent)
        if (tasks.contains(file->taskID()))
            missing.append(file->id());
    return missing;
}

} // namespace

void fetchMissingFiles(const Handle& store, ModelContext& model, const QUuid& user, const QString& token,
                       const QObject* context, std::function<void()> done)
{
    auto download = [store, &model, user, token, context = QPointer(context),
                     done = std::move(done)](QList<QUuid> missing) mutable {
        std::make_shared<Downloads>(TransferRun{store, model, std::move(missing), user, token, context},
                                    std::move(done))
            ->next();
    };
    // Every round asks: where the store is a file, the saved records are read
    // and every file looked up on the pool, so the round holds this thread for
    // none of it. A record the user made since the last save waits for the
    // next round.
    const auto stores = model.readerConfigurations(TaskFile::entityDescription().name());
    if (!stores)
        return download(missingFiles(model));
    startInBackground([download, &model, stores = *stores, guard = QPointer(context)]() mutable {
        auto reader = ModelContext::openReader(stores);
        std::optional<QList<QUuid>> missing;
        if (reader)
            missing = missingFiles(**reader);
        else
            qCWarning(lcCloud, "Reading the attachments on the pool failed (%s); reading them here",
                      qPrintable(reader.error().message()));
        reportToOwner(guard, [download = std::move(download), &model, missing = std::move(missing)]() mutable {
            // Unreadable there, they are read here, as without a file.
            download(missing ? *std::move(missing) : missingFiles(model));
        });
    });
}

} // namespace CloudStore
