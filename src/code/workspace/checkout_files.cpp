/*
 * Turns a path or a blob id into text that a tab can show, or into a reason why it cannot. Disk
 * files are first resolved inside the checkout, then read under a size limit and decoded; blobs
 * from git go through the same decoding, so both sides of a comparison follow the same rules. The
 * document loader joins the two sides, and the entry lookup supplies the ids and status it starts
 * from. Nothing is cached here: each call reads the disk or opens the repository again.
 */
#include "code/workspace/checkout_files.h"

#include "code/workspace/checkout_path.h"
#include "code/workspace/checkout_scan.h"
#include "code/workspace/file_path.h"
#include "code/workspace/repository_checkouts.h"
#include "git/git_repository.h"
#include "platform/user_file_reader.h"

#include <QStringDecoder>

#include <algorithm>

#include <sys/stat.h>

namespace {

// Only the first bytes are looked at for NULs and control bytes.
constexpr qsizetype sniffLength = 8000;

} // namespace

const QString CheckoutFiles::notTextMessage =
    QStringLiteral("This file is not text — there is nothing here to compare line by line.");
// loadDocument recognises an over-size file by comparing with this text, so it must stay different
// from the other messages.
const QString CheckoutFiles::overSizeMessage = QStringLiteral("This file is over 4 MB — too large to edit here.");
const QString CheckoutFiles::outsideMessage =
    QStringLiteral("This file leads outside the checkout — it is not edited here.");

CheckoutFiles::CheckoutFiles(const RepositoryCheckouts& checkouts, const CheckoutScan& scan)
    : m_checkouts(checkouts), m_scan(scan)
{}

std::optional<DecodedText> CheckoutFiles::decodeText(const QByteArray& bytes)
{
    // Exactly 4,194,304 bytes still pass; one byte more is refused.
    if (bytes.size() > maximumTextSize)
        return std::nullopt;
    // The length is capped at the size because first() must not be asked for more bytes than there
    // are.
    if (bytes.first(std::min(bytes.size(), sniffLength)).contains('\0'))
        return std::nullopt;
    // The decoder leaves out a byte-order mark at the start; the encoding
    // remembers it so that saving puts it back.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    TextEncoding encoding = bytes.startsWith("\xef\xbb\xbf") ? TextEncoding::utf8WithByteOrderMark : TextEncoding::utf8;
    // One invalid sequence discards the UTF-8 result, and the whole file is decoded again from its
    // bytes. Latin-1 gives every byte a character and so cannot fail, which is why the
    // control-byte check has to come before it.
    if (utf8.hasError()) {
        if (!looksLikeLatin1(bytes))
            return std::nullopt;
        text = QString::fromLatin1(bytes);
        encoding = TextEncoding::latin1;
    }
    LineEndings::Text lines = LineEndings::read(std::move(text));
    return DecodedText{std::move(lines.text), std::move(lines.endings), encoding};
}

bool CheckoutFiles::looksLikeLatin1(const QByteArray& bytes)
{
    const QByteArrayView taken = QByteArrayView(bytes).first(std::min(bytes.size(), sniffLength));
    // An empty file counts as text, and the division below never sees a zero size.
    if (taken.isEmpty())
        return true;
    qsizetype controls = 0;
    for (const char byte : taken) {
        // Where char is signed, the byte 0xE9 would be -23 and count as a control byte; as quint8
        // it is 233.
        const auto value = quint8(byte);
        if (value < 32 && value != 9 && value != 10 && value != 13)
            ++controls;
    }
    // Of 8,000 bytes, 79 control bytes pass and 80 do not. In a short file one is enough to fail:
    // 1 of 50 is 2%.
    return double(controls) / double(taken.size()) < 0.01;
}

QString CheckoutFiles::refusalMessage(const UserFileError& refusal, const QString& otherwise)
{
    switch (refusal.kind()) {
    case UserFileError::Kind::tooLarge:
        return overSizeMessage;
    case UserFileError::Kind::notRegular:
        return refusal.message();
    case UserFileError::Kind::missing:
    case UserFileError::Kind::unreadable:
        return otherwise;
    }
    return otherwise;
}

CheckoutFiles::DiskRead CheckoutFiles::readDisk(const QString& path) const
{
    const std::optional<QByteArray> inside = diskPath(path);
    if (!inside)
        return {.exists = true, .unreadable = outsideMessage};
    const auto bytes = UserFileReader::read(FilePath::text(*inside), maximumTextSize);
    // A missing file is no error: the default result says it does not exist and gives no reason,
    // unlike the refusals below.
    if (!bytes && bytes.error().kind() == UserFileError::Kind::missing)
        return {};
    if (!bytes)
        return {.exists = true, .unreadable = refusalMessage(bytes.error(), notTextMessage)};
    std::optional<DecodedText> text = decodeText(*bytes);
    if (!text)
        return {.exists = true, .unreadable = notTextMessage};
    return {.exists = true, .text = std::move(text)};
}

std::optional<QString> CheckoutFiles::blobText(const ObjectID& blob) const
{
    std::optional<DecodedText> decoded = decodedBlob(blob);
    if (!decoded)
        return std::nullopt;
    // Only the text is passed on; the line endings and the encoding found while decoding are
    // dropped.
    return std::move(decoded->text);
}

std::optional<DecodedText> CheckoutFiles::decodedBlob(const ObjectID& blob) const
{
    if (!m_checkouts.checkout())
        return std::nullopt;
    const auto repository = GitRepository::open(*m_checkouts.checkout());
    if (!repository)
        return std::nullopt;
    const auto bytes = (*repository)->blob(blob);
    if (!bytes)
        return std::nullopt;
    return decodeText(*bytes);
}

std::optional<QByteArray> CheckoutFiles::diskPath(const QString& path) const
{
    if (!m_checkouts.checkout())
        return std::nullopt;
    return CheckoutPath::resolveInside(*m_checkouts.checkout(), path);
}

bool CheckoutFiles::isFolder(const QString& path) const
{
    const std::optional<QByteArray> file = diskPath(path);
    struct stat info {};
    // A path that cannot be resolved or does not exist is simply no folder.
    return file && ::stat(file->constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<CodeFile> CheckoutFiles::fileEntry(const QString& path) const
{
    if (std::optional<CodeFile> entry = m_scan.scannedFile(path))
        return entry;
    const std::optional<TreeScan>& scan = m_scan.scan();
    // A complete scan is taken at its word: a path it lacks has no entry. Only a truncated one
    // leads to the slower lookup below.
    if (!scan || !scan->truncated)
        return std::nullopt;
    const std::optional<QByteArray> file = diskPath(path);
    if (!file)
        return std::nullopt;
    // The id covers every byte, so no size limit applies here; only what is
    // no regular file is refused.
    const auto opened = UserFileReader::open(FilePath::text(*file));
    if (!opened)
        return std::nullopt;
    const QByteArray bytes = (*opened)->readAll();
    if ((*opened)->error() != QFileDevice::NoError)
        return std::nullopt;
    // The file counts as added until the walk below finds it in the base commit. Its id is
    // computed as git does for a blob, so it can be compared directly with the id in a tree.
    CodeFile entry{.path = path, .status = FileStatus::added, .workID = ObjectID::forBlob(bytes)};
    // The checkout is certainly set here, as diskPath gave a path above.
    const auto repository = GitRepository::open(*m_checkouts.checkout());
    if (repository && scan->baseCommit) {
        // Down the base commit's trees, one name at a time.
        auto header = (*repository)->commitTree(*scan->baseCommit);
        std::optional<ObjectID> tree = header ? std::optional(header->tree) : std::nullopt;
        const QStringList names = path.split(u'/');
        // For "src/a/b.cpp" the first two rounds step into src and a, and the third takes the id
        // of b.cpp as the base.
        for (qsizetype index = 0; tree && index < names.size(); ++index) {
            const auto entries = (*repository)->treeEntries(*tree);
            // Cleared before each lookup, so the loop goes on only if this round finds a folder to
            // enter. If the base has a plain file where the path needs a folder, the walk ends and
            // the file stays added.
            tree.reset();
            if (!entries)
                break;
            const auto found = std::ranges::find_if(
                *entries, [&](const GitRepository::TreeEntry& each) { return each.name == names[index]; });
            if (found == entries->cend())
                break;
            if (index + 1 == names.size())
                entry.baseID = found->id;
            else if (found->mode == u"40000")
                tree = found->id;
        }
    }
    // Equal ids mean equal bytes, so no contents need comparing.
    if (entry.baseID)
        entry.status = entry.baseID == entry.workID ? FileStatus::unchanged : FileStatus::modified;
    return entry;
}

std::optional<CodeDocument> CheckoutFiles::loadDocument(const CodeFile& file) const
{
    if (!m_checkouts.checkout())
        return std::nullopt;
    CodeDocument document{.path = file.path, .status = file.status, .baseID = file.baseID};
    if (file.baseID) {
        if (const std::optional<DecodedText> base = decodedBlob(*file.baseID)) {
            document.base = base->text;
            // These endings hold only until the disk text replaces them below; a file deleted from
            // disk keeps those of its base.
            document.lineEndings = base->lineEndings;
        } else {
            document.unreadable = notTextMessage;
        }
    }
    const DiskRead read = readDisk(file.path);
    // A file too large to edit says so, even when its base is too large to
    // read as text as well.
    if (!document.unreadable || read.unreadable == overSizeMessage) {
        document.unreadable = read.unreadable;
        if (read.text) {
            document.disk = read.text->text;
            document.lineEndings = read.text->lineEndings;
            document.encoding = read.text->encoding;
        }
    }
    // An ignored file is its own base, so a comparison shows no differences; without disk text the
    // base is empty.
    if (file.status == FileStatus::ignored)
        document.base = document.disk.value_or(QString());
    return document;
}
