#include "agentapi/agent_endpoint.h"

#include "platform/data_folder.h"
#include "platform/json_writer.h"
#include "platform/log.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto fileName = "agent-endpoint.json";
constexpr qsizetype tokenBytes = 24;

// What this process last put in the file: only the run that wrote the file
// takes it away, so a run that ends never hides another's endpoint.
std::optional<AgentEndpoint> writtenHere;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Writes all of `bytes` to `fd`, retrying short writes.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

QString AgentEndpoint::filePath()
{
    return dataFolder() + u'/' + QLatin1String(fileName);
}

QString AgentEndpoint::newToken()
{
    std::array<unsigned char, tokenBytes> bytes{};
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) {
        for (auto& byte : bytes)
            byte = static_cast<unsigned char>(QRandomGenerator::system()->bounded(256));
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size())
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool AgentEndpoint::isWellFormedToken(const QString& token)
{
    if (token.size() != 32)
        return false;
    for (QChar c : token) {
        const bool allowed =
            (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        if (!allowed)
            return false;
    }
    return true;
}

std::expected<void, FileError> AgentEndpoint::write(quint16 port, const QString& token)
{
    const QString path = filePath();
    const auto fail = [&path](const QString& why) -> std::expected<void, FileError> {
        qCCritical(lcAgent).noquote() << "Could not write the agent endpoint:" << why;
        return std::unexpected(FileError(path, QStringLiteral("Tavrin could not write %1: %2.").arg(path, why)));
    };
    const auto bytes =
        JsonWriter::write(QJsonObject{{QStringLiteral("port"), int(port)}, {QStringLiteral("token"), token}});
    if (!bytes)
        return fail(bytes.error().message());

    // mkostemp makes the file with O_CREAT|O_EXCL and mode 0600, so the token is
    // never readable by anyone else, not even for an instant; the rename then
    // replaces the old file in one step.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(systemError());
    const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, *bytes) && ::fsync(fd) == 0;
    const QString writeError = written ? QString() : systemError();
    ::close(fd);
    if (!written || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const QString why = written ? systemError() : writeError;
        ::unlink(temporary.constData());
        return fail(why);
    }
    writtenHere = AgentEndpoint{port, token};
    // A process that ends through exit() (Qt's answer to a display that went
    // away) runs no quit of its own: the file still goes.
    static const bool removedAtExit = std::atexit([] { remove(); }) == 0;
    (void)removedAtExit;
    return {};
}

void AgentEndpoint::remove()
{
    if (!writtenHere || load() != writtenHere)
        return;
    ::unlink(QFile::encodeName(filePath()).constData());
    writtenHere.reset();
}

std::optional<AgentEndpoint> AgentEndpoint::decode(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue port = object.value(QStringLiteral("port"));
    const QJsonValue token = object.value(QStringLiteral("token"));
    if (!port.isDouble() || !token.isString())
        return std::nullopt;
    const double number = port.toDouble();
    if (number < 0 || number > 65535 || number != double(qint64(number)))
        return std::nullopt;
    return AgentEndpoint{quint16(number), token.toString()};
}

std::optional<AgentEndpoint> AgentEndpoint::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(file.readAll());
}

QString AgentEndpoint::agentName(const QString& client)
{
    const QString name = client.toLower();
    if (name.contains(QLatin1String("codex")))
        return QStringLiteral("Codex");
    if (name == QLatin1String("claude-code"))
        return QStringLiteral("Claude Code");
    if (name.contains(QLatin1String("claude")))
        return QStringLiteral("Claude");
    return QStringLiteral("An agent");
}
