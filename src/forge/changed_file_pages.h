#pragma once

#include "forge/changed_file.h"
#include "forge/forge.h"

#include <QList>

#include <functional>
#include <memory>

// A change's files, read page by page with one request after another: from
// the first page on until a page comes back with less than a full page, or
// the last page allowed has been read. The first failure ends the read with
// it. The read lives while one of its requests is pending; the requests end
// with their context.
class ChangedFilePages : public std::enable_shared_from_this<ChangedFilePages> {
public:
    // Reads one page, counted from 1.
    using ReadPage = std::function<void(int page, const QObject* context, Forge::Done<QList<ChangedFile>> done)>;
    struct Limits {
        int filesPerPage;
        int maximumPages;
    };

    static void read(ReadPage readPage, Limits limits, const QObject* context, Forge::Done<QList<ChangedFile>> done);

private:
    ChangedFilePages(ReadPage readPage, Limits limits, const QObject* context, Forge::Done<QList<ChangedFile>> done);

    void readPage(int page);

    ReadPage m_readPage;
    Limits m_limits;
    const QObject* m_context;
    Forge::Done<QList<ChangedFile>> m_done;
    QList<ChangedFile> m_files;
};
