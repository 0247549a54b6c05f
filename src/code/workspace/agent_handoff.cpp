#include "code/workspace/agent_handoff.h"

#include <QStringList>

namespace {

// A note is quoted up to this many characters.
constexpr qsizetype handedNoteLength = 1200;

// The lines of `text` that hold something, joined by blanks; `trim` trims
// each line of spaces and tabs first.
enum class LineTrim { keep, trim };
QString oneLine(const QString& text, LineTrim trim)
{
    QStringList kept;
    for (QString line : text.split(u'\n')) {
        line.remove(u'\r');
        if (trim == LineTrim::trim) {
            while (!line.isEmpty() && (line.front() == u' ' || line.front() == u'\t'))
                line.remove(0, 1);
            while (!line.isEmpty() && (line.back() == u' ' || line.back() == u'\t'))
                line.chop(1);
        }
        if (!line.isEmpty())
            kept.append(line);
    }
    return kept.join(u' ');
}

} // namespace

QString AgentHandoff::workInstructions(const QString& branch)
{
    return QStringLiteral("You're on the branch ") + branch +
           QStringLiteral(", in a worktree of its own. Commit as you go, in small steps with clear messages. "
                          "Don't push or open a pull request yourself: Tavrin pushes after each of your turns and "
                          "opens a draft pull request for review. When the task is done and committed, call Tavrin's "
                          "hand_in tool with your branch and a short summary of what you did. That moves the task to "
                          "In Review, so don't move it to done yourself. Then stop and wait for review.");
}

QString AgentHandoff::firstPrompt(const Brief& brief)
{
    QStringList parts;
    QString opening = QStringLiteral("Please work on the task \u201C") + brief.title + QStringLiteral("\u201D");
    if (brief.issue)
        opening += QStringLiteral(" (issue ") + *brief.issue + u')';
    parts.append(opening + u'.');
    if (brief.work) {
        parts.append(oneLine(*brief.work, LineTrim::keep));
    } else if (const QString note = oneLine(brief.note, LineTrim::trim); !note.isEmpty()) {
        parts.append(QStringLiteral("Notes: ") + note.left(handedNoteLength));
    }
    if (!brief.attachments.isEmpty()) {
        QStringList files;
        for (const QUrl& url : brief.attachments)
            files.append(url.toLocalFile());
        parts.append(QStringLiteral("Files are attached to the task: ") + files.join(QStringLiteral(", ")) +
                     QStringLiteral(". Read them there, or with Tavrin's read_attachment tool."));
    }
    parts.append(workInstructions(brief.branch));
    // Titles and file names may hold line breaks too; the prompt stays one line.
    return parts.join(u' ').replace(u'\n', u' ');
}
