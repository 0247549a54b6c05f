#pragma once

#include "lsp/lsp_transport.h"
#include "platform/process_exit.h"

#include <QMap>
#include <QStringList>
#include <QThread>

#include <chrono>

// Runs a language server as a child process and talks to it over its standard
// streams. The process is driven from a thread of its own, so its output is
// read, and its frames cut and parsed, off the interface thread.
//
// The last 4,096 bytes of the server's standard error are kept (never more, so
// a server that logs without end costs nothing), to explain a crash in one
// line: the error it wrote last, or "It stopped with status 3." A stop asks
// with SIGTERM and kills after a grace period.
class ProcessTransport final : public LSPTransport {
public:
    static constexpr qsizetype errorTailLimit = 4096;
    static constexpr std::chrono::milliseconds terminateGrace{2000};

    // `executable` is an absolute path; `arguments` are passed as they are;
    // `environment` is the whole environment of the server, nothing inherited.
    ProcessTransport(QString executable, QStringList arguments, QString folder, QMap<QString, QString> environment);
    // A server still running is killed and reaped; no handler is called.
    ~ProcessTransport() override;

    ProcessTransport(const ProcessTransport&) = delete;
    ProcessTransport& operator=(const ProcessTransport&) = delete;

    std::expected<void, QString> start(DataHandler onData, EndHandler onEnd) override;
    void send(const QByteArray& bytes) override;
    void stop() override;

    // The explanation of an end: none for status 0, else the last line of
    // the error tail that reads as an error ("TypeError: …", "panic: …",
    // "fatal: …", "error: …"), or failing that its last line that is not a
    // stack frame or node's version, or "It stopped with status " + status +
    // "." or, for a signal, "It was ended by signal 9 (SIGKILL).".
    static std::optional<QString> explanation(ProcessExit exit, const QByteArray& errorTail);

private:
    class Pipe;

    QThread m_thread;
    Pipe* m_pipe;
};
