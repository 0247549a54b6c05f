#include "platform/keychain.h"

#include "platform/test_host.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// A bound against a keychain that never answers, long enough for the user to
// answer the desktop's prompt to unlock it.
constexpr std::chrono::minutes keychainAnswerLimit{2};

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

// Runs `job` to its end on the keychain's thread and gives what `payload`
// takes from it then. The asking thread waits in a loop of its own, so the
// interface thread still hears a request to quit. Once started, the job
// deletes itself when finished, so one still running at the limit is left
// to end on its own.
std::expected<QByteArray, KeychainError> runKeychainJob(std::unique_ptr<QKeychain::Job> job,
                                                        const std::function<QByteArray(QKeychain::Job&)>& payload)
{
    // Every keychain on Linux is reached over the session bus. Without one the
    // job would fail in words of its own; this says plainly what is missing.
    if (const QDBusConnection bus = QDBusConnection::sessionBus(); !bus.isConnected())
        return std::unexpected(
            KeychainError(KeychainError::Kind::unreachable,
                          QStringLiteral("There is no session bus: %1").arg(bus.lastError().message())));
    using Outcome = std::expected<QByteArray, KeychainError>;
    struct Answer {
        std::mutex lock;
        std::optional<Outcome> outcome;
    };
    const auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QKeychain::Job* running = job.release();
    running->setAutoDelete(true);
    running->setInsecureFallback(false);
    running->moveToThread(&keychainThread());
    // Read on the keychain's thread, before the job deletes itself there.
    QObject::connect(
        running, &QKeychain::Job::finished, running,
        [answer, payload](QKeychain::Job* finished) {
            Outcome outcome = finished->error() == QKeychain::NoError
                                  ? Outcome(payload(*finished))
                                  : std::unexpected(KeychainError(keychainErrorKind(finished->error()),
                                                                  finished->errorString()));
            const std::scoped_lock held(answer->lock);
            answer->outcome = std::move(outcome);
        },
        Qt::DirectConnection);
    QObject::connect(running, &QKeychain::Job::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(keychainAnswerLimit, &loop, &QEventLoop::quit);
    QMetaObject::invokeMethod(running, [running] { running->start(); }, Qt::QueuedConnection);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    const std::scoped_lock held(answer->lock);
    return answer->outcome.value_or(
        std::unexpected(KeychainError(KeychainError::Kind::unreachable, QStringLiteral("It did not answer in time."))));
}

QByteArray noKeychainPayload(QKeychain::Job&)
{
    return {};
}

std::expected<void, KeychainError> withoutPayload(const std::expected<QByteArray, KeychainError>& outcome)
{
    if (!outcome)
        return std::unexpected(outcome.error());
    return {};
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
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(name);
    return runKeychainJob(std::move(job), [](QKeychain::Job& finished) {
        return static_cast<QKeychain::ReadPasswordJob&>(finished).binaryData();
    });
}

std::expected<void, KeychainError> Keychain::write(const QString& name, const QByteArray& secret) const
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setKey(name);
    job->setBinaryData(secret);
    return withoutPayload(runKeychainJob(std::move(job), noKeychainPayload));
}

std::expected<void, KeychainError> Keychain::remove(const QString& name) const
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(name);
    return withoutPayload(runKeychainJob(std::move(job), noKeychainPayload));
}
