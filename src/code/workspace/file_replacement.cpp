#include "code/workspace/file_replacement.h"

#include "code/workspace/checkout_path.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/text_file.h"
#include "git/whole_file.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <deque>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Writing a file waits on the disk far longer than reading and replacing it
// take (each atomic write syncs its data before the rename), so several
// writes wait at once while the next files are worked out.
QThreadPool& replacementWriters()
{
    static QThreadPool writers;
    return writers;
}

} // namespace

FileReplacement::Outcome FileReplacement::run(const QString& checkout, const QList<Job>& jobs,
                                              const TextSearch::Pattern& pattern, const QString& templateText,
                                              const std::optional<SearchMatch>& only)
{
    Outcome outcome;
    struct Write {
        QString path;
        int count = 0;
        QFuture<bool> written;
    };
    // In the order of `jobs`, so failures are named in that order; at most
    // a few at a time, so a run of large files is not all held in memory.
    std::deque<Write> writes;
    const auto finishOldest = [&] {
        Write& oldest = writes.front();
        if (oldest.written.result())
            outcome.written += oldest.count;
        else
            outcome.failed.append(oldest.path);
        writes.pop_front();
    };
    // Files before a stop were replaced and count; none after it is touched.
    const auto finishAll = [&] {
        while (!writes.empty())
            finishOldest();
        return outcome;
    };
    for (const Job& job : jobs) {
        if (job.editorText) {
            const auto replaced = TextSearch::replaceMatches(*job.editorText, pattern, templateText, only);
            if (!replaced) {
                outcome.stopped = Outcome::Stop{job.path, replaced.error()};
                return finishAll();
            }
            if (replaced->count > 0)
                outcome.tabs.append({job.path, *job.editorText, replaced->text, replaced->count});
            continue;
        }
        // A link may lead anywhere; only files of the checkout are rewritten.
        const std::optional<QByteArray> target = CheckoutPath::resolveInside(checkout, job.path);
        struct stat info {};
        if (!target || ::stat(target->constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_size > CodeWorkspace::maximumTextSize)
            continue;
        const std::optional<QByteArray> bytes = readWholeFile(AT_FDCWD, *target, true);
        const std::optional<DecodedText> decoded = bytes ? CodeWorkspace::decodeText(*bytes) : std::nullopt;
        if (!decoded)
            continue;
        const auto replaced = TextSearch::replaceMatches(decoded->text, pattern, templateText, only);
        if (!replaced) {
            outcome.stopped = Outcome::Stop{job.path, replaced.error()};
            return finishAll();
        }
        if (replaced->count == 0)
            continue;
        std::optional<QByteArray> encoded = TextFile::encode(replaced->text, decoded->lineEnding, decoded->encoding);
        if (writes.size() == std::size_t(replacementWriters().maxThreadCount()))
            finishOldest();
        writes.push_back({job.path, replaced->count,
                          encoded ? QtConcurrent::run(&replacementWriters(),
                                                      [target = *target, bytes = std::move(*encoded)] {
                                                          return TextFile::write(target, bytes).has_value();
                                                      })
                                  : QtFuture::makeReadyFuture(false)});
    }
    return finishAll();
}
