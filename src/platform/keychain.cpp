#include "platform/keychain.h"

#include "platform/keyring_default.h"
#include "platform/log.h"
#include "platform/test_host.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace {

KeychainError::Kind keychainErrorKind(QKeychain::Error error)
{
    switch (error) {
    case QKeychain::EntryNotFound:
        return KeychainError::Kind::notFound;
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return KeychainError::Kind::denied;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return KeychainError::Kind::unreachable;
    case QKeychain::NoError:
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::OtherError:
        return KeychainError::Kind::failed;
    }
    return KeychainError::Kind::failed;
}

// QtKeychain queues every job of the process on one executor that is not
// made for threads: a job asked for on the pool while the interface thread
// waited on another crashed the app. So every job runs here, on one thread
// of its own, whichever thread asks. It ends with the process, as a job may
// still be running then.
QThread& keychainThread()
{
    static QThread* const thread = [] {
        auto* made = new QThread;
        made->setObjectName(QStringLiteral("keychain"));
        made->start();
        return made;
    }();
    return *thread;
}

using Outcome = std::expected<QByteArray, KeychainError>;

// What a job needs of the Secret Service before it starts.
enum class JobNeeds {
    nothing,
    // A write goes into the default collection, the login keyring.
    defaultCollection,
};

// Runs `job` to its end on the keychain's thread and hands what `payload`
// takes from it then to `done` on `context`'s thread. Once started, the job
// deletes itself when finished, so a context that goes first only drops the
// answer. A job that needs the default collection where there is none fails
// at once, in its turn among the others, without starting.
void startKeychainJob(std::unique_ptr<QKeychain::Job> job, const std::function<QByteArray(QKeychain::Job&)>& payload,
                      JobNeeds needs, const QObject* context, Keychain::Done<QByteArray> done)
{
    // Every keychain on Linux is reached over the session bus. Without one the
    // job would fail in words of its own; this says plainly what is missing,
    // at once, so a caller that waits runs no loop of its own for it.
    if (const QDBusConnection bus = QDBusConnection::sessionBus(); !bus.isConnected()) {
        qCWarning(lcKeychain).noquote() << "There is no session bus:" << bus.lastError().message();
        return done(std::unexpected(
            KeychainError(KeychainError::Kind::unreachable, QStringLiteral("There is no session bus."))));
    }
    struct Answer {
        std::mutex lock;
        std::optional<Outcome> outcome;
        void set(Outcome given)
        {
            const std::scoped_lock held(lock);
            outcome = std::move(given);
        }
    };
    const auto answer = std::make_shared<Answer>();
    // Goes on the keychain's thread once the outcome is set, which hands the
    // outcome to the context's thread.
    auto* handOver = new QObject;
    handOver->moveToThread(&keychainThread());
    QObject::connect(
        handOver, &QObject::destroyed, context,
        [answer, done = std::move(done)] {
            std::optional<Outcome> outcome;
            {
                const std::scoped_lock held(answer->lock);
                outcome = std::move(answer->outcome);
            }
            done(*std::move(outcome));
        },
        Qt::QueuedConnection);
    QKeychain::Job* running = job.release();
    running->setAutoDelete(true);
    running->setInsecureFallback(false);
    running->moveToThread(&keychainThread());
    // Read on the keychain's thread, before the job deletes itself there.
    QObject::connect(
        running, &QKeychain::Job::finished, running,
        [answer, payload, handOver](QKeychain::Job* finished) {
            if (finished->error() != QKeychain::NoError && finished->error() != QKeychain::EntryNotFound)
                qCWarning(lcKeychain).noquote() << "The keyring answered:" << finished->errorString();
            answer->set(finished->error() == QKeychain::NoError
                            ? Outcome(payload(*finished))
                            : std::unexpected(KeychainError(keychainErrorKind(finished->error()), QString())));
            delete handOver;
        },
        Qt::DirectConnection);
    QMetaObject::invokeMethod(
        running,
        [running, needs, answer, handOver] {
            if (needs == JobNeeds::defaultCollection && KeyringDefault::find() == KeyringDefault::Found::missing) {
                answer->set(std::unexpected(KeychainError(KeychainError::Kind::noLoginKeyring, QString())));
                delete handOver;
                delete running;
                return;
            }
            running->start();
        },
        Qt::QueuedConnection);
}

QByteArray noKeychainPayload(QKeychain::Job&)
{
    return {};
}

Keychain::Done<QByteArray> withoutPayload(Keychain::Done<void> done)
{
    return [done = std::move(done)](const Outcome& outcome) {
        if (!outcome)
            return done(std::unexpected(outcome.error()));
        done({});
    };
}

} // namespace

QString Keychain::standardService()
{
    const QString bundle = QStringLiteral("com.brindlecove.Tavrin");
    return TestHost::isRunning() ? bundle + QStringLiteral(".tests") : bundle;
}

Keychain::Keychain(QString service) : m_service(std::move(service)) {}

std::expected<QByteArray, KeychainError> Keychain::read(const QString& name) const
{
    return waitFor<QByteArray>([&](const QObject* context, Done<QByteArray> done) { read(name, context, std::move(done)); });
}

std::expected<void, KeychainError> Keychain::write(const QString& name, const QByteArray& secret) const
{
    return waitFor<void>(
        [&](const QObject* context, Done<void> done) { write(name, secret, context, std::move(done)); });
}

std::expected<void, KeychainError> Keychain::remove(const QString& name) const
{
    return waitFor<void>([&](const QObject* context, Done<void> done) { remove(name, context, std::move(done)); });
}

void Keychain::read(const QString& name, const QObject* context, Done<QByteArray> done) const
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(name);
    startKeychainJob(
        std::move(job),
        [](QKeychain::Job& finished) { return static_cast<QKeychain::ReadPasswordJob&>(finished).binaryData(); },
        JobNeeds::nothing, context, std::move(done));
}

void Keychain::write(const QString& name, const QByteArray& secret, const QObject* context, Done<void> done) const
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setKey(name);
    job->setBinaryData(secret);
    startKeychainJob(std::move(job), noKeychainPayload, JobNeeds::defaultCollection, context,
                     withoutPayload(std::move(done)));
}

void Keychain::remove(const QString& name, const QObject* context, Done<void> done) const
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(name);
    startKeychainJob(std::move(job), noKeychainPayload, JobNeeds::nothing, context, withoutPayload(std::move(done)));
}
