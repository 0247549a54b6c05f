#include "lsp/process_transport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

namespace {

// QProcess's own pipes are made close-on-exec, so no other child of the
// application inherits them; the server gets its ends as its standard streams.
void configure(QProcess& process, const QString& executable, const QStringList& arguments, const QString& folder,
               const QMap<QString, QString>& environment)
{
    process.setProgram(executable);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    QProcessEnvironment variables;
    for (const auto& [name, value] : environment.asKeyValueRange())
        variables.insert(name, value);
    process.setProcessEnvironment(variables);
}

} // namespace

// The process and everything touching it, on the transport's thread.
class ProcessTransport::Pipe : public QObject {
public:
    Pipe(QString executable, QStringList arguments, QString folder, QMap<QString, QString> environment)
        : m_process(this), m_killTimer(this)
    {
        configure(m_process, executable, arguments, folder, environment);
        m_killTimer.setSingleShot(true);
        m_killTimer.setInterval(terminateGrace);
    }

    ~Pipe() override
    {
        m_process.disconnect(this);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(-1);
        }
    }

    std::expected<void, QString> launch(DataHandler onData, EndHandler onEnd)
    {
        m_onData = std::move(onData);
        m_onEnd = std::move(onEnd);
        connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] { readOutput(); });
        connect(&m_process, &QProcess::readyReadStandardError, this, [this] { readErrors(); });
        connect(&m_process, &QProcess::finished, this,
                [this](int code, QProcess::ExitStatus status) { finished(code, status); });
        connect(&m_killTimer, &QTimer::timeout, this, [this] { m_process.kill(); });
        m_process.start(QIODevice::ReadWrite);
        if (!m_process.waitForStarted(-1)) {
            const QString description = m_process.errorString();
            m_process.disconnect(this);
            return std::unexpected(description);
        }
        return {};
    }

    void write(const QByteArray& bytes)
    {
        if (!m_inputClosed && m_process.state() == QProcess::Running)
            m_process.write(bytes);
    }

    void stop()
    {
        // Closing waits for what is still buffered to be written.
        m_inputClosed = true;
        m_process.closeWriteChannel();
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_killTimer.start();
        }
    }

private:
    void readOutput()
    {
        const QByteArray chunk = m_process.readAllStandardOutput();
        if (!chunk.isEmpty() && m_onData)
            m_onData(chunk);
    }

    void readErrors()
    {
        m_errorTail.append(m_process.readAllStandardError());
        if (m_errorTail.size() > errorTailLimit)
            m_errorTail = m_errorTail.last(errorTailLimit);
    }

    void finished(int code, QProcess::ExitStatus)
    {
        m_killTimer.stop();
        readOutput();
        readErrors();
        // For a crash QProcess gives the number of the signal as the code.
        if (m_onEnd)
            m_onEnd(explanation(code, m_errorTail));
    }

    QProcess m_process;
    QTimer m_killTimer;
    DataHandler m_onData;
    EndHandler m_onEnd;
    QByteArray m_errorTail;
    bool m_inputClosed = false;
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

std::optional<QString> ProcessTransport::explanation(int status, const QByteArray& errorTail)
{
    if (status == 0)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(errorTail).trimmed().split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        return lines.last();
    return QStringLiteral("It stopped with status %1.").arg(status);
}
