#include "loose/loose_file_windows.h"

#include "loose/loose_file_draft.h"
#include "loose/loose_file_window.h"
#include "platform/debounce.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/test_host.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>

namespace {

constexpr QPoint cascadeStep(22, 22);

QString standardPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

LooseFileWindows& LooseFileWindows::shared()
{
    // Never destroyed: when the display goes, Qt ends the process with exit(),
    // and windows destroyed among the statics then meet Qt's own statics gone
    // already. A quit closes them before the app ends; at an exit() their
    // drafts are on disk already.
    static LooseFileWindows* const windows =
        new LooseFileWindows(Defaults::standard(), TestHost::isRunning() ? Remembering::no : Remembering::yes);
    return *windows;
}

LooseFileWindows::LooseFileWindows(Defaults& defaults, Remembering remembering)
    : m_defaults(defaults), m_remembering(remembering)
{
    // An app that ends without its quit (at a session's end) freezes the list
    // here; either way the windows go before the app does.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &LooseFileWindows::terminate);
}

LooseFileWindows::~LooseFileWindows()
{
    terminate();
}

void LooseFileWindows::terminate()
{
    setTerminating();
    // Edits of the last moment still go to disk.
    keepDrafts();
    m_drafts.clear();
    for (LooseFileWindow* window : std::exchange(m_windows, {}))
        delete window;
}

LooseFileWindow* LooseFileWindows::find(const QString& path) const
{
    const QString wanted = standardPath(path);
    for (LooseFileWindow* window : m_windows)
        if (window->file().path() == wanted)
            return window;
    return nullptr;
}

LooseFileWindow* LooseFileWindows::open(const QString& path)
{
    if (LooseFileWindow* existing = find(path)) {
        bringForward(*existing);
        return existing;
    }
    auto file = std::make_unique<LooseFile>(QUrl::fromLocalFile(standardPath(path)), m_defaults,
                                            options ? options() : LooseFile::Options{});
    file->openElsewhere = [this](const QString& other, int line, TextRange range) {
        openAndReveal(other, line, range);
    };
    // The draft is taken back before the window shows the file: a file gone
    // from disk is shown as its draft's text, not as a file not there.
    LooseFileDraft* draft = drafts ? new LooseFileDraft(*file, *drafts, Debounce::sleepOnTimer) : nullptr;
    if (draft)
        draft->restore();
    auto* window = new LooseFileWindow(std::move(file));
    if (draft) {
        draft->setParent(window);
        m_drafts.insert(window, draft);
    }
    window->shouldClose = [this, window] { return m_isTerminating || !window->file().isDirty() || askToSave(*window); };
    window->willClose = [this, window] { closed(window); };
    if (scene)
        scene(*window);
    place(*window);
    m_windows.append(window);
    bringForward(*window);
    remember();
    return window;
}

void LooseFileWindows::keepDrafts() const
{
    for (LooseFileDraft* draft : m_drafts)
        draft->keep();
    Drafts::finishWrites();
}

void LooseFileWindows::dropDraft(const LooseFileWindow& window) const
{
    if (LooseFileDraft* draft = m_drafts.value(&window))
        draft->discard();
}

void LooseFileWindows::openAndReveal(const QString& path, int line, TextRange range)
{
    if (LooseFileWindow* window = open(path))
        window->file().editor().reveal(line, range);
}

void LooseFileWindows::place(LooseFileWindow& window)
{
    if (!m_windows.isEmpty()) {
        const QRect newest = m_windows.last()->geometry();
        window.resize(newest.size());
        window.move(m_windows.last()->pos() + cascadeStep);
        return;
    }
    if (const auto frame = m_defaults.dataValue(DefaultsKeys::looseFileFrame); frame && window.restoreGeometry(*frame))
        return;
    window.resize(firstWindowSize);
    if (const QScreen* screen = window.screen())
        window.move(screen->availableGeometry().center() - QPoint(firstWindowSize.width(), firstWindowSize.height()) / 2);
}

void LooseFileWindows::bringForward(QWidget& window)
{
    if (window.isMinimized())
        window.showNormal();
    window.show();
    window.raise();
    window.activateWindow();
}

void LooseFileWindows::closed(LooseFileWindow* window)
{
    m_defaults.setData(DefaultsKeys::looseFileFrame, window->saveGeometry());
    if (!m_windows.removeAll(window))
        return;
    // Closed saved or with its edits dropped; a quit's close keeps them.
    if (LooseFileDraft* draft = m_drafts.take(window)) {
        if (m_isTerminating)
            draft->keep();
        else
            draft->discard();
    }
    window->file().stop();
    // The window is still inside its close event.
    window->deleteLater();
    remember();
}

void LooseFileWindows::remember()
{
    if (m_isTerminating || m_remembering == Remembering::no)
        return;
    QJsonArray paths;
    for (const LooseFileWindow* window : m_windows)
        paths.append(window->file().path());
    m_defaults.setData(DefaultsKeys::looseFilesOpen, QJsonDocument(paths).toJson(QJsonDocument::Compact));
}

void LooseFileWindows::restore()
{
    if (m_remembering == Remembering::no)
        return;
    const QJsonArray paths = m_defaults.arrayValue(DefaultsKeys::looseFilesOpen).value_or(QJsonArray());
    for (const QJsonValue& path : paths)
        if (path.isString() && (QFileInfo::exists(path.toString()) || hasDraft(path.toString())))
            open(path.toString());
}

bool LooseFileWindows::hasDraft(const QString& path) const
{
    const QFileInfo file(standardPath(path));
    return drafts && drafts->load(file.fileName(), file.path()).has_value();
}

QList<LooseFileWindow*> LooseFileWindows::hasUnsaved() const
{
    QList<LooseFileWindow*> unsaved;
    for (LooseFileWindow* window : m_windows)
        if (window->file().isDirty())
            unsaved.append(window);
    return unsaved;
}

bool LooseFileWindows::askToSave(LooseFileWindow& window)
{
    bringForward(window);
    if (!ask)
        return false;
    const QString name = QFileInfo(window.file().path()).fileName();
    switch (ask(&window, QStringLiteral("Save your changes to ") + name + u'?',
                QStringLiteral("They are only in this window until you do."))) {
    case Answer::save:
        return window.file().save();
    case Answer::dontSave:
        return true;
    case Answer::cancel:
        return false;
    }
    return false;
}

#include "moc_loose_file_windows.cpp"
