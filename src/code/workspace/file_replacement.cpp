#include "code/workspace/file_replacement.h"

#include "code/workspace/checkout_path.h"
#include "code/workspace/code_workspace.h"
#include "code/workspace/text_file.h"
#include "git/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>

FileReplacement::Outcome FileReplacement::run(const QString& checkout, const QList<Job>& jobs,
                                              const TextSearch::Pattern& pattern, const QString& templateText,
                                              const std::optional<SearchMatch>& only)
{
    Outcome outcome;
    for (const Job& job : jobs) {
        if (job.editorText) {
            const auto replaced = TextSearch::replaceMatches(*job.editorText, pattern, templateText, only);
            if (!replaced) {
                outcome.stopped = Outcome::Stop{job.path, replaced.error()};
                return outcome;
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
            return outcome;
        }
        if (replaced->count == 0)
            continue;
        const std::optional<QByteArray> encoded =
            TextFile::encode(replaced->text, decoded->lineEnding, decoded->encoding);
        if (!encoded || !TextFile::write(*target, *encoded)) {
            outcome.failed.append(job.path);
            continue;
        }
        outcome.written += replaced->count;
    }
    return outcome;
}
