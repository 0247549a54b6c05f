#include "code/workspace/agent_signal.h"

#include "code/workspace/file_path.h"
#include "code/workspace/text_file.h"
#include "platform/background_work.h"
#include "platform/data_folder.h"
#include "platform/private_folder.h"
#include "platform/test_host.h"

#include <QCryptographicHash>
#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace {

// One private folder for the whole test run, so no fixed name in the shared
// temporary folder is ever used.
QString testAgentFolder()
{
    static const QString folder = [] {
        QByteArray pattern = QFile::encodeName(QDir::tempPath()) + "/tavrin-agent-XXXXXX";
        return ::mkdtemp(pattern.data()) ? QFile::decodeName(pattern) : QString();
    }();
    return folder;
}

// The active files waiting to be written, with their latest texts, and
// whether the one pool run that writes them in turn is under way. One for
// the app, as every window may write the same checkout's file.
struct ActiveWrites {
    struct Write {
        QString checkout;
        QString text;
    };
    std::mutex lock;
    QList<Write> waiting;
    bool isRunning = false;
};

ActiveWrites& activeWrites()
{
    static ActiveWrites writes;
    return writes;
}

} // namespace

QString AgentSignal::filesFolder()
{
    return TestHost::isRunning() ? testAgentFolder() : dataFolder();
}

QString AgentSignal::activeFolder()
{
    const QString folder = filesFolder() + QStringLiteral("/active");
    makePrivateFolder(folder);
    ::chmod(FilePath::bytes(folder).constData(), 0700);
    return folder;
}

QString AgentSignal::activeFilePath(const QString& checkout)
{
    const QByteArray digest =
        QCryptographicHash::hash(QDir::cleanPath(checkout).toUtf8(), QCryptographicHash::Sha256).first(8);
    return activeFolder() + u'/' + QString::fromLatin1(digest.toHex()) + QStringLiteral(".txt");
}

void AgentSignal::writeActiveFile(const QString& text, const QString& checkout)
{
    ActiveWrites& writes = activeWrites();
    const std::lock_guard guard(writes.lock);
    const auto waiting = std::ranges::find(writes.waiting, checkout, &ActiveWrites::Write::checkout);
    if (waiting != writes.waiting.end())
        waiting->text = text;
    else
        writes.waiting.append({checkout, text});
    if (std::exchange(writes.isRunning, true))
        return;
    startInBackground([&writes] {
        for (;;) {
            ActiveWrites::Write next;
            {
                const std::lock_guard guard(writes.lock);
                if (writes.waiting.isEmpty()) {
                    writes.isRunning = false;
                    return;
                }
                next = writes.waiting.takeFirst();
            }
            const QByteArray file = FilePath::bytes(activeFilePath(next.checkout));
            if (TextFile::write(file, next.text.toUtf8()))
                ::chmod(file.constData(), 0600);
        }
    });
}

bool AgentSignal::isWritingActiveFiles()
{
    ActiveWrites& writes = activeWrites();
    const std::lock_guard guard(writes.lock);
    return writes.isRunning;
}

QString AgentSignal::openFileContext(const QString& path, const QString& checkoutLabel,
                                     const std::optional<QString>& baseLabel,
                                     const std::optional<LineSelection>& selection, const QList<SyntaxIssue>& issues,
                                     SyntaxIssue::Source source, Quote quote)
{
    QStringList lines{QStringLiteral("The user has ") + path +
                      QStringLiteral(" open in Tavrin's diff view: the working copy in ") + checkoutLabel +
                      (baseLabel ? QStringLiteral(", compared with ") + *baseLabel + u'.' : QStringLiteral("."))};
    if (selection) {
        if (quote == Quote::allowed && selection->text.size() <= 4000)
            lines << QStringLiteral("They have selected ") + selection->linesText() + u':' << QStringLiteral("```")
                  << selection->text << QStringLiteral("```");
        else
            lines << QStringLiteral("They have selected ") + selection->linesText() + u'.';
    }
    if (!issues.isEmpty()) {
        if (source == SyntaxIssue::Source::languageServer)
            lines << QStringLiteral("The language server finds ") + SyntaxIssue::summary(issues, source, 0) +
                         QStringLiteral(" in it, as it is now:");
        else
            lines << QStringLiteral("Tavrin's syntax check finds ") +
                         (issues.size() == 1 ? QStringLiteral("an error")
                                             : QString::number(issues.size()) + QStringLiteral(" errors")) +
                         QStringLiteral(" in it, as it is now:");
        for (const SyntaxIssue& issue : issues.first(std::min<qsizetype>(issues.size(), 10))) {
            const bool warning =
                source == SyntaxIssue::Source::languageServer && issue.severity == SyntaxIssue::Severity::warning;
            lines << QStringLiteral("- ") + (warning ? QStringLiteral("warning, ") : QString()) +
                         QStringLiteral("line ") + QString::number(issue.line) +
                         (issue.column ? QStringLiteral(", column ") + QString::number(*issue.column) : QString()) +
                         QStringLiteral(": ") + issue.message;
        }
    }
    lines << QStringLiteral("When they say \"this file\", \"this\" or \"here\", that is what they mean.");
    return lines.join(u'\n') + u'\n';
}
