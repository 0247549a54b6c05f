/*
 * Stores unsaved text as JSON under root/<hash of checkout>/<hash of path>.json. save, remove,
 * load and loadAll work at once on the calling thread, while saveLater and removeLater queue the
 * same work on a single writer thread, so a removal can't overtake the save asked before it.
 * Saving a draft passes from encode to an atomic replacement, and loading runs back through
 * decode, which accepts a file whole or not at all.
 */
#include "code/workspace/drafts.h"

#include "code/workspace/code_log.h"
#include "platform/atomic_write_batch.h"
#include "platform/private_folder.h"
#include "platform/reference_date.h"
#include "platform/serial_pool.h"
#include "text/private_copy.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

#include <future>
#include <memory>
#include <utility>

namespace {

const QString draftSuffix = QStringLiteral(".json");

// The drafts' threads: the writer, a pool of one, so writes keep the order
// asked, and the copier, which takes each draft's text from the editor at
// once, not when the writer comes to it. The process's end waits for the
// writes asked until then. Made together, so that whoever makes sure of the
// one has both.
struct DraftThreads {
    // Members are destroyed in reverse order, so the copier finishes its copies first, and those
    // are what the writer's queued saves wait for.
    SerialPool writer;
    QThreadPool copier;
};

DraftThreads& draftThreads()
{
    static DraftThreads threads;
    return threads;
}

} // namespace

Drafts::Drafts(QString root) : m_root(std::move(root)) {}

// A hash makes any path, with its slashes and whatever its length, a short plain file name. It
// can't be turned back into the path, which is why each draft carries its own.
QString Drafts::fileName(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).first(10).toHex());
}

QByteArray Drafts::encode(const Draft& draft)
{
    QJsonObject object{
        {QStringLiteral("path"), draft.path},
        {QStringLiteral("text"), draft.text},
        {QStringLiteral("savedAt"), ReferenceDate::seconds(draft.savedAt)},
    };
    // Left out only when there was no disk text; an empty text is still written, so decode can
    // tell the two apart.
    if (draft.disk)
        object.insert(QStringLiteral("disk"), *draft.disk);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Drafts::Draft> Drafts::decode(const QByteArray& data)
{
    const QJsonDocument document = QJsonDocument::fromJson(data);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QJsonValue text = object.value(QStringLiteral("text"));
    const QJsonValue savedAt = object.value(QStringLiteral("savedAt"));
    const QJsonValue disk = object.value(QStringLiteral("disk"));
    if (!path.isString() || !text.isString() || !savedAt.isDouble())
        return std::nullopt;
    // Absent and null both mean no disk text. Any other type refuses the whole draft, rather than
    // passing it off as one without disk text.
    if (!disk.isUndefined() && !disk.isNull() && !disk.isString())
        return std::nullopt;
    const QDateTime date = ReferenceDate::date(savedAt.toDouble());
    if (!date.isValid())
        return std::nullopt;
    return Draft{path.toString(), disk.isString() ? std::optional(disk.toString()) : std::nullopt, text.toString(),
                 date};
}

QString Drafts::folder(const QString& checkout) const
{
    // Cleaned first so that spellings of one folder share their drafts: "/w/repo/" and "/w/./repo"
    // both hash as "/w/repo". Links aren't resolved, so a checkout reached through a link gets a
    // folder of its own.
    const QString folder = m_root + u'/' + fileName(QDir::cleanPath(QDir(checkout).absolutePath()));
    makePrivateFolder(folder);
    return folder;
}

QString Drafts::file(const QString& path, const QString& checkout) const
{
    return folder(checkout) + u'/' + fileName(path) + draftSuffix;
}

void Drafts::setAsideUndecodable(const QString& file)
{
    QFile existing(file);
    // A missing file ends here too, which is the usual case for a first draft.
    if (!existing.open(QIODevice::ReadOnly))
        return;
    if (decode(existing.readAll()))
        return;
    existing.close();
    QString aside = file + QStringLiteral(".undecodable");
    // Earlier files set aside are kept: with ".undecodable" taken, the next becomes
    // ".undecodable.2", then ".undecodable.3". None of these names ends in ".json", so loadAll
    // passes them by.
    for (int number = 2; QFile::exists(aside); ++number)
        aside = file + QStringLiteral(".undecodable.%1").arg(number);
    if (QFile::rename(file, aside))
        qCWarning(lcCode) << "a draft file that does not decode was set aside as" << aside;
    else
        qCWarning(lcCode) << "a draft file that does not decode could not be set aside:" << file;
}

std::expected<void, QString> Drafts::save(const Draft& draft, const QString& checkout) const
{
    const QString target = file(draft.path, checkout);
    // Must come before the replacement, which would otherwise write over a file that doesn't
    // decode.
    setAsideUndecodable(target);
    auto written = AtomicWriteBatch::replace(QFile::encodeName(target), encode(draft));
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return written;
}

void Drafts::remove(const QString& path, const QString& checkout) const
{
    const QString target = file(path, checkout);
    setAsideUndecodable(target);
    QFile::remove(target);
}

std::optional<Drafts::Draft> Drafts::load(const QString& path, const QString& checkout) const
{
    QFile input(file(path, checkout));
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decode(input.readAll());
}

QStringList Drafts::loadAll(const QString& checkout) const
{
    const QString folder = this->folder(checkout);
    QStringList paths;
    const QStringList names =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names) {
        if (!name.endsWith(draftSuffix))
            continue;
        QFile input(folder + u'/' + name);
        if (!input.open(QIODevice::ReadOnly))
            continue;
        // Files that don't decode are skipped and left in place; only save and remove rename them.
        if (const std::optional<Draft> draft = decode(input.readAll()))
            paths.append(draft->path);
    }
    return paths;
}

void Drafts::saveLater(Draft draft, const QString& checkout) const
{
    // While the draft shares the editor's text, the editor's next edit copies
    // all of it on the interface thread, and a large text's earlier drafts
    // may hold this one in the writer's queue for long.
    auto copy = std::make_shared<std::promise<QString>>();
    std::shared_future<QString> copied = copy->get_future().share();
    // The exchange empties draft.text, so the draft queued for the writer holds no second
    // reference to the editor's text.
    draftThreads().copier.start([copy, text = std::exchange(draft.text, QString())]() mutable {
        copy->set_value(privateCopy(text));
    });
    // The task takes its own copy of this object, so it may run after the caller's Drafts is gone.
    draftThreads().writer.start([drafts = *this, draft = std::move(draft), checkout, copied]() mutable {
        // Waits for the copier, which runs on other threads and so isn't held up by this wait.
        draft.text = copied.get();
        if (auto saved = drafts.save(draft, checkout); !saved)
            qCWarning(lcCode).noquote() << "a draft could not be written:" << saved.error();
    });
}

void Drafts::removeLater(const QString& path, const QString& checkout) const
{
    draftThreads().writer.start([drafts = *this, path, checkout] { drafts.remove(path, checkout); });
}

void Drafts::finishWrites()
{
    // Waiting for the writer is enough: each queued save ends only after it has received its
    // copied text.
    draftThreads().writer.waitForDone();
}
