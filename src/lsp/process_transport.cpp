#include "lsp/process_transport.h"

#include "platform/child_process.h"

#include <QRegularExpression>

#include <cstring>

using namespace Qt::StringLiterals;

// The process and everything touching it, on the transport's thread.
class ProcessTransport::Pipe : public QObject {
public:
    Pipe(QString executable, QStringList arguments, QString folder, QMap<QString, QString> environment)
        : m_launch{.program = std::move(executable),
                   .arguments = std::move(arguments),
                   .environment = std::move(environment),
                   .folder = std::move(folder)}
    {}

    std::expected<void, QString> launch(DataHandler onData, EndHandler onEnd)
    {
        auto started = ChildProcess::start(m_launch, {.grace = terminateGrace});
        if (!started)
            return std::unexpected(started.error().message());
        m_process = std::move(*started);
        m_onData = std::move(onData);
        m_onEnd = std::move(onEnd);
        connect(m_process.get(), &ChildProcess::output, this, [this](const QByteArray& bytes) { m_onData(bytes); });
        connect(m_process.get(), &ChildProcess::errorOutput, this, [this](const QByteArray& bytes) {
            m_errorTail.append(bytes);
            if (m_errorTail.size() > errorTailLimit)
                m_errorTail = m_errorTail.last(errorTailLimit);
        });
        connect(m_process.get(), &ChildProcess::finished, this, [this](ProcessExit exit) {
            // A signal ends a writer inside its line as often as not.
            QByteArrayView tail = m_errorTail;
            if (exit.signal != 0 && !tail.endsWith('\n') && tail.contains('\n'))
                tail = tail.first(tail.lastIndexOf('\n') + 1);
            m_onEnd(explanation(exit, tail.toByteArray()));
        });
        return {};
    }

    void write(const QByteArray& bytes)
    {
        if (m_process)
            m_process->write(bytes);
    }

    void stop()
    {
        if (!m_process)
            return;
        // What was written before still goes first.
        m_process->closeInput();
        m_process->stop();
    }

private:
    Tools::Launch m_launch;
    DataHandler m_onData;
    EndHandler m_onEnd;
    QByteArray m_errorTail;
    // A server still running goes with its group, unheard.
    std::unique_ptr<ChildProcess> m_process;
};

ProcessTransport::ProcessTransport(QString executable, QStringList arguments, QString folder,
                                   QMap<QString, QString> environment)
    : m_pipe(new Pipe(std::move(executable), std::move(arguments), std::move(folder), std::move(environment)))
{
    m_thread.setObjectName(QStringLiteral("lsp-io"));
    m_pipe->moveToThread(&m_thread);
    m_thread.start();
}

ProcessTransport::~ProcessTransport()
{
    QMetaObject::invokeMethod(m_pipe, [pipe = m_pipe] { delete pipe; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

std::expected<void, QString> ProcessTransport::start(DataHandler onData, EndHandler onEnd)
{
    std::expected<void, QString> result;
    QMetaObject::invokeMethod(
        m_pipe, [&] { result = m_pipe->launch(std::move(onData), std::move(onEnd)); }, Qt::BlockingQueuedConnection);
    return result;
}

void ProcessTransport::send(const QByteArray& bytes)
{
    QMetaObject::invokeMethod(m_pipe, [pipe = m_pipe, bytes] { pipe->write(bytes); }, Qt::QueuedConnection);
}

void ProcessTransport::stop()
{
    QMetaObject::invokeMethod(m_pipe, [pipe = m_pipe] { pipe->stop(); }, Qt::QueuedConnection);
}

std::optional<QString> ProcessTransport::explanation(ProcessExit exit, const QByteArray& errorTail)
{
    if (exit.code() == 0)
        return std::nullopt;
    // Stack frames (indented, or Go's goroutine headers, frames and
    // creators) and the version node ends every crash with tell nothing of
    // why.
    static const QRegularExpression noise(uR"(^(?:\s|goroutine \d+ \[|created by |[^\s(]+\(.*\)$|Node\.js v\d))"_s);
    static const QRegularExpression error(uR"(^(?:[\w.$]*Error(?: \[\w+\])?|panic|fatal(?: error)?|error): )"_s);
    std::optional<QString> lastError;
    std::optional<QString> lastLine;
    for (QString line : QString::fromUtf8(errorTail).split(u'\n')) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        if (line.isEmpty() || noise.match(line).hasMatch())
            continue;
        (error.match(line).hasMatch() ? lastError : lastLine) = line;
    }
    if (lastError)
        return lastError;
    if (lastLine)
        return lastLine;
    if (exit.signal != 0) {
        const char* name = sigabbrev_np(exit.signal);
        return QStringLiteral("It was ended by signal %1%2.")
            .arg(exit.signal)
            .arg(name ? QStringLiteral(" (SIG%1)").arg(QString::fromLatin1(name)) : QString());
    }
    return QStringLiteral("It stopped with status %1.").arg(exit.status);
}
