#include "terminal/shell_session.h"

#include "terminal/login_shell.h"
#include "terminal/terminal_environment.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

ShellSession::ShellSession(QString checkout, int number, std::optional<QString> command, QObject* parent)
    : QObject(parent), m_id(QUuid::createUuid()), m_checkout(std::move(checkout)),
      m_title(firstTitle(LoginShell::path(), number)), m_command(std::move(command))
{
    // The terminal reports from inside its engine; the session acts on it
    // later, on its own turn, and only while it still exists.
    connect(&m_terminal.screen(), &TerminalScreen::titleChanged, this, [this](const QString& title) {
        QTimer::singleShot(0, this, [this, title] { setTitle(title); });
    });
    connect(&m_terminal, &Terminal::finished, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (const auto exit = std::exchange(onExit, nullptr))
                exit();
        });
    });
}

QString ShellSession::firstTitle(const QString& shell, int number)
{
    return QFileInfo(shell).fileName() + u' ' + QString::number(number);
}

void ShellSession::start()
{
    QStringList arguments{QStringLiteral("-l")};
    if (m_command)
        arguments << QStringLiteral("-c") << *m_command;
    // A terminal that cannot start writes why into its screen; the session
    // then ends as its tab's close button ends it.
    [[maybe_unused]] const auto started = m_terminal.start(
        {.program = LoginShell::path(), .arguments = arguments, .environment = TerminalEnvironment::build(),
         .folder = m_checkout});
}

void ShellSession::end()
{
    onExit = nullptr;
    m_terminal.process().terminate();
}

void ShellSession::setTitle(const QString& reported)
{
    // Spaces and tabs around it go; line breaks stay.
    qsizetype first = 0;
    qsizetype last = reported.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c.category() == QChar::Separator_Space; };
    while (first < last && blank(reported[first]))
        ++first;
    while (last > first && blank(reported[last - 1]))
        --last;
    const QString title = reported.sliced(first, last - first);
    if (title.isEmpty() || title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

#include "moc_shell_session.cpp"
