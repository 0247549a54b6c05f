#pragma once

#include "code/workspace/drafts.h"
#include "loose/loose_file.h"
#include "text/text_range.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Defaults;
class LooseFileDraft;
class LooseFileWindow;
class QMainWindow;

// The windows of files opened on their own, one per file: opens them (or
// brings forward the one a file has), places them, remembers which files were
// open so they come back at the next launch, and asks before a window with
// unsaved edits closes. Interface thread only.
class LooseFileWindows : public QObject {
    Q_OBJECT

public:
    enum class Remembering { no, yes };
    enum class Answer { save, cancel, dontSave };

    // The size of the first file's window, with nothing remembered.
    static constexpr QSize firstWindowSize{960, 760};

    // The one manager of the app; it neither restores nor remembers under the
    // test host.
    static LooseFileWindows& shared();

    LooseFileWindows(Defaults& defaults, Remembering remembering);
    ~LooseFileWindows() override;

    // Gives each new window the app's look and menus; set once at start.
    std::function<void(QMainWindow& window)> scene;
    // The document settings of each new window (its language-tools answers).
    std::function<LooseFile::Options()> options;
    // Puts "Save your changes to …?" to the user; set by the app to its
    // alert. Without it a window with edits stays open.
    std::function<Answer(QWidget* window, const QString& message, const QString& informativeText)> ask;
    // Where the windows' unsaved text is kept while it is unsaved, so that it
    // outlives any end of the app that asks nothing; a file opened again
    // takes its draft back as unsaved edits. Set by the app; without it
    // nothing is kept.
    std::optional<Drafts> drafts;

    // Opens the file in its window, or brings forward the window it has;
    // gives that window.
    LooseFileWindow* open(const QString& path);
    // Opens the file and selects `range` of the 1-based `line` in its editor,
    // at once or as soon as the editor is shown.
    void openAndReveal(const QString& path, int line, TextRange range);
    // Reopens the files that were open at the last quit, skipping those gone
    // unless a draft of theirs is kept: that one opens as its draft's text,
    // marked deleted on disk.
    void restore();
    // Whether a draft of the file's unsaved text is kept.
    bool hasDraft(const QString& path) const;
    // The open windows, oldest first.
    const QList<LooseFileWindow*>& windows() const { return m_windows; }
    // The windows whose documents hold unsaved edits, oldest first.
    QList<LooseFileWindow*> hasUnsaved() const;
    // Brings the window forward and asks whether to save: true when it may
    // close (saved, or "Don't Save"), false to keep it.
    bool askToSave(LooseFileWindow& window);
    static void bringForward(QWidget& window);
    // Once the app has agreed to quit, after the quit questions settled every
    // edit: the list of open files stays as it is while the windows close, so
    // they come back at the next launch, and closing asks nothing again.
    void setTerminating() { m_isTerminating = true; }
    // Writes a draft of every window's unsaved text not on disk yet, before
    // the app ends without asking about it; returns once they are written.
    void keepDrafts() const;
    // The user chose to drop the window's edits: its draft goes too.
    void dropDraft(const LooseFileWindow& window) const;

private:
    LooseFileWindow* find(const QString& path) const;
    void place(LooseFileWindow& window);
    void closed(LooseFileWindow* window);
    void remember();
    void terminate();

    Defaults& m_defaults;
    Remembering m_remembering;
    QList<LooseFileWindow*> m_windows;
    // The draft of each window's text, while drafts are kept; each is a
    // child of its window.
    QHash<const LooseFileWindow*, LooseFileDraft*> m_drafts;
    bool m_isTerminating = false;
};
