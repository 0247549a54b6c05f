#include "code/workspace/file_replacement.h"

#include "code/workspace/checkout_files.h"
#include "code/workspace/checkout_path.h"
#include "code/workspace/file_path.h"
#include "code/workspace/text_file.h"
#include "platform/atomic_write_batch.h"
#include "platform/user_file_reader.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <vector>

namespace {

// The threads files are read, replaced and encoded on, beside the pool's
// other work.
QThreadPool& replacementWorkers()
{
    static QThreadPool workers;
    return workers;
}

// Files worked out side by side before they are staged in order; at most one
// such batch is worked out past a stop, and only its new texts are held.
constexpr qsizetype replacementBatchSize = 64;

struct ReplacedFile {
    const FileReplacement::Job* job = nullptr;
    // Where a file of the checkout is written; none for an open tab's text.
    QByteArray target;
    // None for a file skipped as too large, unreadable, not text or outside
    // the checkout.
    std::optional<std::expected<TextSearch::Replaced, TextSearch::Failure>> replaced;
    // The new bytes for the disk; none when the encoding has no form for them.
    std::optional<QByteArray> encoded;
    // Its place in the batch, or nothing when it could not be staged.
    std::optional<qsizetype> staged;
};

void workOutReplacement(ReplacedFile& file, const QString& checkout, const TextSearch::Pattern& pattern,
                        const QString& templateText, const std::optional<SearchMatch>& only)
{
    if (file.job->editorText) {
        file.replaced = TextSearch::replaceMatches(*file.job->editorText, pattern, templateText, only);
        return;
    }
    // A link may lead anywhere; only files of the checkout are rewritten.
    const std::optional<QByteArray> target = CheckoutPath::resolveInside(checkout, file.job->path);
    if (!target)
        return;
    const auto bytes = UserFileReader::read(FilePath::text(*target), CheckoutFiles::maximumTextSize);
    const std::optional<DecodedText> decoded = bytes ? CheckoutFiles::decodeText(*bytes) : std::nullopt;
    if (!decoded)
        return;
    file.target = *target;
    file.replaced = TextSearch::replaceMatches(decoded->text, pattern, templateText, only);
    if (*file.replaced && (*file.replaced)->count > 0) {
        if (std::optional<TextFile::Encoded> encoded =
                TextFile::encode((*file.replaced)->text, decoded->lineEndings, decoded->encoding))
            file.encoded = std::move(encoded->bytes);
        // Only the bytes go on; a batch of large files holds one copy each.
        (*file.replaced)->text = QString();
    }
}

} // namespace

FileReplacement::Outcome FileReplacement::run(const QString& checkout, const QList<Job>& jobs,
                                              const TextSearch::Pattern& pattern, const QString& templateText,
                                              const std::optional<SearchMatch>& only)
{
    Outcome outcome;
    // Every file is staged first and all are committed together, so the
    // disk's durability is paid once for the lot.
    AtomicWriteBatch batch;
    struct Write {
        QString path;
        int count = 0;
        // Its place in the batch, or nothing when it could not be staged.
        std::optional<qsizetype> staged;
    };
    // In the order of `jobs`, so failures are named in that order.
    QList<Write> writes;
    // Files before a stop were replaced and count; none after it is touched.
    const auto finishAll = [&] {
        const QList<std::expected<void, QString>> committed = batch.commit();
        for (const Write& write : writes) {
            if (write.staged && committed[*write.staged])
                outcome.written += write.count;
            else
                outcome.failed.append(write.path);
        }
        return outcome;
    };
    std::vector<ReplacedFile> files;
    for (qsizetype first = 0; first < jobs.size(); first += replacementBatchSize) {
        files.clear();
        for (qsizetype index = first; index < std::min(jobs.size(), first + replacementBatchSize); ++index)
            files.push_back({&jobs[index]});
        QtConcurrent::blockingMap(&replacementWorkers(), files, [&](ReplacedFile& file) {
            workOutReplacement(file, checkout, pattern, templateText, only);
        });
        // The files before a stop are staged side by side too: writing a
        // thousand new files one after another takes longer than the rest.
        const auto stop =
            std::ranges::find_if(files, [](const ReplacedFile& file) { return file.replaced && !*file.replaced; });
        QtConcurrent::blockingMap(&replacementWorkers(), files.begin(), stop, [&](ReplacedFile& file) {
            if (file.encoded) {
                if (const auto place = batch.stage(file.target, *file.encoded))
                    file.staged = *place;
                file.encoded.reset();
            }
        });
        for (ReplacedFile& file : files) {
            if (!file.replaced)
                continue;
            if (!*file.replaced) {
                outcome.stopped = Outcome::Stop{file.job->path, file.replaced->error()};
                return finishAll();
            }
            TextSearch::Replaced& replaced = **file.replaced;
            if (replaced.count == 0)
                continue;
            if (file.job->editorText) {
                outcome.tabs.append({file.job->path, *file.job->editorText, std::move(replaced.text), replaced.count});
                continue;
            }
            writes.append({file.job->path, replaced.count, file.staged});
        }
    }
    return finishAll();
}
