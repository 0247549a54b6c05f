#pragma once

#include "code/workspace/code_document.h"
#include "code/workspace/decoded_text.h"
#include "git/tree_scan.h"

#include <QByteArray>
#include <QString>

#include <optional>

class CheckoutScan;
class RepositoryCheckouts;
class UserFileError;

// The current checkout's files as the tabs see them: their entries in the
// scan or on disk, their text in the working tree and in git, and the rules
// for what is text that can be edited here.
class CheckoutFiles {
public:
    // Files larger than this are not edited here.
    static constexpr qint64 maximumTextSize = 4'194'304;
    static const QString notTextMessage;
    static const QString overSizeMessage;
    // A file whose links lead out of the checkout.
    static const QString outsideMessage;

    // Bytes as editable text: nothing over `maximumTextSize` or with a NUL in
    // the first 8,000 bytes; UTF-8, else Latin-1 when `looksLikeLatin1`;
    // "\r\n" made "\n" and remembered.
    static std::optional<DecodedText> decodeText(const QByteArray& bytes);
    // Fewer than 1% of the first 8,000 bytes are control bytes other than tab,
    // line feed and carriage return.
    static bool looksLikeLatin1(const QByteArray& bytes);
    // What an editor shows for a file the reader refused: the over-size note,
    // the reader's own sentence for what is no regular file, else `otherwise`.
    static QString refusalMessage(const UserFileError& refusal, const QString& otherwise);

    // Both outlive the files.
    CheckoutFiles(const RepositoryCheckouts& checkouts, const CheckoutScan& scan);

    // What a working-tree file holds, as far as a tab is concerned.
    struct DiskRead {
        bool exists = false;
        // Absent when missing, too large, unreadable or not text.
        std::optional<DecodedText> text;
        // Why an existing file cannot be edited here.
        std::optional<QString> unreadable;
    };
    DiskRead readDisk(const QString& path) const;
    // The file `path` names, links and ".." resolved; absent when it would
    // lead outside the checkout.
    std::optional<QByteArray> diskPath(const QString& path) const;
    // The item is a folder on disk.
    bool isFolder(const QString& path) const;
    // A blob of the checkout's repository as text.
    std::optional<QString> blobText(const ObjectID& blob) const;

    // The scan's entry for `path`; when a scan stopped at its file limit, a
    // file it did not reach is looked up on disk and in the base commit.
    std::optional<CodeFile> fileEntry(const QString& path) const;
    // The file's document from its base blob and its working-tree file;
    // nothing only without a checkout.
    std::optional<CodeDocument> loadDocument(const CodeFile& file) const;

private:
    std::optional<DecodedText> decodedBlob(const ObjectID& blob) const;

    const RepositoryCheckouts& m_checkouts;
    const CheckoutScan& m_scan;
};
