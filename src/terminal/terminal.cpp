#include "terminal/terminal.h"

#include "terminal/terminal_wheel.h"

Terminal::Terminal(int rows, int columns, QObject* parent) : QObject(parent), m_screen(rows, columns)
{
    m_screen.setOutput([this](QByteArrayView bytes) { m_process.write(bytes); });
    connect(&m_process, &PtyProcess::output, this, [this](const QByteArray& bytes) { m_screen.write(bytes); });
    connect(&m_process, &PtyProcess::finished, this, [this](std::optional<int> code) {
        m_exitCode = code;
        m_ended = true;
        Q_EMIT finished(code);
    });
}

std::expected<void, TerminalError> Terminal::start(const PtyProcess::Launch& launch)
{
    auto started = m_process.start(launch, m_screen.rows(), m_screen.columns());
    if (started) {
        m_exitCode.reset();
        m_ended = false;
    } else
        m_screen.write(started.error().message().toUtf8() + "\r\n");
    return started;
}

void Terminal::resize(int rows, int columns)
{
    m_screen.resize(rows, columns);
    m_process.resize(m_screen.rows(), m_screen.columns());
}

void Terminal::type(const QString& text, Lines lines)
{
    switch (lines) {
    case Lines::asSpaces:
        m_process.write(TerminalWheel::cleanInput(text, TerminalWheel::LineBreaks::asSpaces).toUtf8());
        return;
    case Lines::kept:
        m_screen.paste(TerminalWheel::cleanInput(text, TerminalWheel::LineBreaks::kept));
        return;
    case Lines::asReturns:
        m_screen.paste(TerminalWheel::cleanInput(text, TerminalWheel::LineBreaks::asReturns));
        return;
    }
}

#include "moc_terminal.cpp"
