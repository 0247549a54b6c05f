/*
 * Loads a file's text into m_disk and the editor, then measures edits against m_disk to decide
 * whether anything is unsaved. An edit reaches editorChanged through the editor's callback, which
 * updates the dirty state, announces the edit, passes it on and schedules a check. save looks at
 * the file once more before writing, then makes the written text the new m_disk. The setters
 * notify only when a value differs, while save assigns most fields directly and notifies once they
 * all agree.
 */
#include "loose/loose_file.h"

#include "code/workspace/code_workspace.h"
#include "code/workspace/text_file.h"
#include "lsp/language_trust_changes.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/user_file_reader.h"
#include "text/syntax_language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString LooseFile::notTextMessage = QStringLiteral("This file is not text — Tavrin only edits text.");
const QString LooseFile::overSizeMessage = QStringLiteral("This file is over 4 MB — too large to edit here.");

namespace {

// Makes the path absolute and resolves "." and ".." by text alone, so "/a/b/../c.txt" becomes
// "/a/c.txt". Links are not followed here; save does that when it picks its target.
QUrl standardized(const QUrl& url)
{
    return QUrl::fromLocalFile(QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath()));
}

} // namespace

// Gives none for a missing file and also for one without a valid date; checkDisk treats none as
// deleted. An empty file still has a stamp, with size 0.
std::optional<LooseFile::Stamp> LooseFile::Stamp::read(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.lastModified().toUTC();
    if (!modified.isValid())
        return std::nullopt;
    return Stamp{info.size(), modified};
}

LooseFile::LooseFile(const QUrl& url, Defaults& defaults) : LooseFile(url, defaults, Options{}) {}

// Members are initialised in the order they are declared, so m_url must stay declared before
// m_languageRoot, which is worked out from the standardized path.
LooseFile::LooseFile(const QUrl& url, Defaults& defaults, Options options)
    : m_url(standardized(url)), m_defaults(defaults), m_options(std::move(options)),
      m_languageRoot(LooseLanguageRoot::forFile(m_url.toLocalFile()))
{
    m_wraps = m_defaults.boolValue(DefaultsKeys::codeWraps).value_or(DefaultsKeys::codeWrapsAbsent);
    if (m_options.trust)
        m_languageTools = m_options.trust->answer(m_languageRoot.repository);
    // Filled in when the caller gave none, so m_options.makeLanguageServers can be called without
    // a test.
    if (!m_options.makeLanguageServers)
        m_options.makeLanguageServers = [](const QString& folder, std::function<RepositoryTrust()> trust) {
            return std::make_unique<LanguageServers>(folder, std::move(trust));
        };
    // Only the interval is set here; polling begins with startWatching.
    m_watch.setInterval(m_options.poll);
    connect(&m_watch, &QTimer::timeout, this, &LooseFile::checkDisk);
    m_checkWait.setSingleShot(true);

    // The callbacks hold a guarded pointer, so a copy that runs after the document is gone does
    // nothing.
    const QPointer<LooseFile> self(this);
    m_editor.onEdit = [self](const std::optional<TextChange>&) {
        if (self)
            self->editorChanged();
    };
    m_editor.onHunks = [self](int count, std::optional<int> current) {
        if (self)
            self->hunksChanged(count, current);
    };
    m_editor.onLoad = [self] {
        if (self)
            self->sendChange();
    };
    // Comes after the callbacks are set, so that none is missed while the editor is given its
    // text.
    load();
    // An answer given in another window for the same key applies here too.
    connect(&LanguageTrustChanges::shared(), &LanguageTrustChanges::changed, this,
            [this](Defaults*, const QString& repository) { trustChanged(repository); });
    if (m_options.trust)
        m_options.trust->whenAnswered(this, [this] { trustChanged(m_languageRoot.repository); });
}

LooseFile::~LooseFile()
{
    // The editor's language help asks the servers, which go first.
    m_editor.assist.reset();
    if (m_languageServers)
        m_languageServers->stopAll();
}

// Both failures come back as a message for the user: bytes that could not be read, for instance
// over maximumTextSize, and bytes that do not decode as text. Members are left alone, so callers
// decide what a failure means.
std::expected<DecodedText, QString> LooseFile::readText() const
{
    const auto bytes = UserFileReader::read(path(), maximumTextSize);
    if (!bytes)
        return std::unexpected(CheckoutFiles::refusalMessage(bytes.error(), notTextMessage));
    std::optional<DecodedText> text = CheckoutFiles::decodeText(*bytes);
    if (!text)
        return std::unexpected(notTextMessage);
    return std::move(*text);
}

void LooseFile::load()
{
    // Taken before the text: a write that lands between the two reads leaves an older stamp, so
    // the next checkDisk sees a difference and reads again. In the other order that write could go
    // unnoticed.
    m_stamp = Stamp::read(path());
    std::expected<DecodedText, QString> text = readText();
    if (!text) {
        // From here the editor stays unloaded, save does nothing and startWatching refuses to
        // start.
        m_unreadable = text.error();
        return;
    }
    m_disk = text->text;
    m_lineEndings = text->lineEndings;
    m_encoding = text->encoding;
    loadEditor(Scroll::reset, m_disk);
    scheduleCheck(std::chrono::milliseconds(0));
}

void LooseFile::loadEditor(Scroll scroll, const QString& text)
{
    // m_disk must already hold the file's text, since it goes in as the base whatever text is laid
    // over it.
    m_editor.load({.base = m_disk, .text = text, .scroll = scroll, .language = SyntaxLanguage::forPath(path())});
}

std::optional<QString> LooseFile::editorText() const
{
    return m_editor.text();
}

void LooseFile::notify()
{
    Q_EMIT changed();
    Q_EMIT commandStateChanged();
}

void LooseFile::setDirty(bool dirty)
{
    if (m_isDirty == dirty)
        return;
    m_isDirty = dirty;
    notify();
}

void LooseFile::setDiskChange(std::optional<DiskChange> change)
{
    if (m_diskChange == change)
        return;
    m_diskChange = change;
    notify();
}

void LooseFile::setProblem(std::optional<QString> problem)
{
    if (m_problem == problem)
        return;
    m_problem = std::move(problem);
    notify();
}

void LooseFile::setAnswerProblem(std::optional<QString> problem)
{
    if (m_answerProblem == problem)
        return;
    m_answerProblem = std::move(problem);
    notify();
}

// Clears only the mark. m_isDirty stays, so canSave still allows a save that puts the file back.
void LooseFile::acknowledgeDeletion()
{
    if (m_diskChange)
        setDiskChange(std::nullopt);
}

void LooseFile::editorChanged()
{
    const std::optional<QString> text = editorText();
    // Compares whole texts, so typing a letter and deleting it makes the document clean again.
    // While the file is marked deleted it stays dirty even when the text equals m_disk, because no
    // file holds that text.
    setDirty(m_diskChange == DiskChange::deleted || !text || *text != m_disk);
    // Sent for every edit, not just when the dirty state flips, because LooseFileDraft needs to
    // hear of later edits too.
    Q_EMIT unsavedChanged();
    sendChange();
    scheduleCheck(m_options.checkDelay);
}

void LooseFile::hunksChanged(int count, std::optional<int> current)
{
    if (m_hunkCount == count && m_currentHunk == current)
        return;
    m_hunkCount = count;
    m_currentHunk = current;
    notify();
}

bool LooseFile::canSave() const
{
    // A file marked changed blocks saving until reload or keepMine clears the mark; one marked
    // deleted does not.
    return m_isDirty && !m_unreadable && m_diskChange != DiskChange::changed;
}

void LooseFile::setWraps(bool wraps)
{
    // Stored before the comparison: this document read the setting only when it was made, so the
    // stored value may differ even when m_wraps does not.
    m_defaults.setBool(DefaultsKeys::codeWraps, wraps);
    if (m_wraps == wraps)
        return;
    m_wraps = wraps;
    notify();
}

bool LooseFile::save()
{
    if (!m_isDirty || m_unreadable)
        return true;
    const std::optional<QString> text = editorText();
    if (!text)
        return true;
    // Whatever another program wrote since the last read is not overwritten
    // unseen: the user chooses first.
    if (!m_diskChange && QFileInfo::exists(path())) {
        const auto onDisk = readText();
        // A file that exists but cannot be read as text counts as changed too. When the file is
        // missing or already marked deleted this look is skipped, so the save can create it again.
        if (!onDisk || onDisk->text != m_disk) {
            setDiskChange(DiskChange::changed);
            return false;
        }
    }
    const QString name = QFileInfo(path()).fileName();
    const std::optional<TextFile::Encoded> encoded = TextFile::encode(*text, m_lineEndings, m_encoding);
    if (!encoded) {
        setProblem(name + QStringLiteral(" is Latin-1 text, and something typed here has no Latin-1 form. "
                                         "Nothing was saved."));
        return false;
    }
    // Through a link, the file it leads to is written and the link stays.
    const QString canonical = QFileInfo(path()).canonicalFilePath();
    // canonicalFilePath is empty when the file does not exist, as after a deletion, so the plain
    // path is used then.
    const QString target = canonical.isEmpty() ? path() : canonical;
    if (auto written = TextFile::write(QFile::encodeName(target), encoded->bytes); !written) {
        setProblem(QStringLiteral("Could not save ") + name + QStringLiteral(": ") + written.error());
        return false;
    }
    m_problem.reset();
    // Reached only after a successful write; a failed one leaves m_disk and the dirty state as
    // they were, so the user can try again.
    m_disk = *text;
    m_lineEndings = encoded->lineEndings;
    m_isDirty = false;
    m_diskChange.reset();
    // Read after the write, so the next poll does not take this save for another program's change.
    m_stamp = Stamp::read(path());
    m_editor.setBase(m_disk);
    if (const std::optional<ServerDocument> served = serverAndDocument())
        served->server->save(served->url);
    notify();
    Q_EMIT unsavedChanged();
    return true;
}

void LooseFile::stop()
{
    m_watch.stop();
    m_checkWait.stop();
    // Raising the number leaves a check started earlier with an outdated generation.
    ++m_checkGeneration;
    stopLanguage();
}

#include "moc_loose_file.cpp"
