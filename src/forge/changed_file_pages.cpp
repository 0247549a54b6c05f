/*
 * Gathers a change's files by asking for page after page, each request starting from the answer to
 * the one before.
 */
#include "forge/changed_file_pages.h"

void ChangedFilePages::read(ReadPage readPage, Limits limits, const QObject* context,
                            Forge::Done<QList<ChangedFile>> done)
{
    // This pointer is gone after the statement; the copy captured in `readPage` keeps the object
    // alive from then on.
    std::shared_ptr<ChangedFilePages>(new ChangedFilePages(std::move(readPage), limits, context, std::move(done)))
        ->readPage(1);
}

ChangedFilePages::ChangedFilePages(ReadPage readPage, Limits limits, const QObject* context,
                                   Forge::Done<QList<ChangedFile>> done)
    : m_readPage(std::move(readPage)), m_limits(limits), m_context(context), m_done(std::move(done))
{}

void ChangedFilePages::readPage(int page)
{
    m_readPage(page, m_context, [self = shared_from_this(), page](Forge::Result<QList<ChangedFile>> files) {
        if (!files)
            return self->m_done(std::unexpected(files.error()));
        // With 100 files a page, 200 files take a third, empty page to end the read, unless the
        // page limit is 2.
        const bool last = files->size() < self->m_limits.filesPerPage || page == self->m_limits.maximumPages;
        self->m_files.append(*files);
        if (last)
            return self->m_done(std::move(self->m_files));
        self->readPage(page + 1);
    });
}
