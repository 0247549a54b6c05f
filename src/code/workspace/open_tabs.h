#pragma once

#include "code/workspace/diff_editor_proxy.h"
#include "code/workspace/drafts.h"
#include "code/workspace/open_file.h"
#include "platform/debounce.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class Defaults;

// The open tabs of the current checkout, in the order they show: which one
// is selected, the paths of the tabs closed lately, the record of them kept
// per checkout under "codeTabs", and the drafts of their unsaved text. The
// tabs' files are read and written by the workspace's parts, which hear here
// when a tab is selected, edited or leaves.
class OpenTabs : public QObject {
    Q_OBJECT

public:
    // What is stored of a checkout's tabs.
    struct Stored {
        QStringList paths;
        QStringList previews;
        // Absent when nothing was stored for the checkout.
        std::optional<QString> active;
    };

    // When a draft is written after the edits, and the time it is written
    // with.
    struct DraftTiming {
        Debounce::Timing wait;
        std::function<QDateTime()> now;
    };

    // The record is read from and written to `defaults`, which must outlive
    // the tabs, and the drafts kept in `drafts`, both under the checkout
    // `checkout` answers; nothing is stored without one.
    OpenTabs(Defaults& defaults, Drafts drafts, DraftTiming draftTiming,
             std::function<std::optional<QString>()> checkout, QObject* parent = nullptr);
    ~OpenTabs() override;

    const QList<OpenFile*>& tabs() const { return m_tabs; }
    const std::optional<QString>& selectedPath() const { return m_selectedPath; }
    // The first tab with this path.
    OpenFile* tab(const QString& path) const;
    OpenFile* selectedTab() const;
    // The selected tab's editor, else the one shown when no tab is.
    DiffEditorProxy& activeEditor();
    // Whether the save command can run: a tab is selected, it has unsaved
    // edits, and no change made on disk waits for the user or the quiet time.
    bool canSave() const;

    // Takes `opened` in: a preview replaces the first preview without edits,
    // whose draft goes and which is deleted later; any other tab goes after
    // the selected one, or last. Its editor's edits mark it dirty, keep it
    // and write its draft, and are told by `edited`.
    void add(OpenFile* opened);
    // Selects the tab and stores the tabs.
    void select(OpenFile* tab);
    // Selects the previous (-1) or next (+1) tab, going round.
    void step(int step);
    // A preview tab becomes one that stays; stored at once.
    void keep(OpenFile* tab);
    // Closes the tab without asking; it joins the recently closed ones and
    // its neighbour is selected when it was.
    void close(OpenFile* tab);
    // Deletes every tab and forgets the selection and the closed ones.
    void drop();
    // Deletes every tab at once, telling no one: for the owner's end, while
    // what the tabs call back into still exists.
    void deleteTabs();

    // Recently closed tabs' paths, oldest first, at most `closedLimit`.
    const QStringList& closedPaths() const { return m_closedPaths; }
    static constexpr qsizetype closedLimit = 30;
    // Takes the most recently closed path off the list.
    std::optional<QString> takeClosed();
    // The item at `old` is now at `new_`: the closed paths and the selection
    // follow (the tabs themselves are moved one by one by the workspace).
    // True when the selection moved.
    bool follow(const QString& old, const QString& new_);
    // Forgets the closed paths at or under `path`.
    void forgetClosed(const QString& path);

    // Writes the current checkout's tabs under "codeTabs".
    void store();
    // What is stored for the current checkout; a record with anything else
    // in a list counts as none.
    Stored stored() const;

    // Writes the tab's unsaved text as a draft once it has not been edited
    // for the draft delay, or twice the delay after the first edit the draft
    // does not hold yet; a newer edit replaces the pending write.
    void scheduleDraftWrite(OpenFile* tab);
    // Writes the tab's unsaved text as a draft now, in place of any pending
    // write: a quit that follows at once keeps it.
    void keepDraft(OpenFile* tab);
    // Drops the tab's draft and any pending write of it.
    void discardDraft(OpenFile* tab);
    // The drafts, once every write asked for so far is on disk.
    const Drafts& writtenDrafts() const;

Q_SIGNALS:
    // The tabs, their order or their kinds changed.
    void changed();
    void selectedPathChanged();
    // A tab was selected (again), before the tabs are stored.
    void selected(OpenFile* tab);
    // The tab is about to leave the list.
    void closing(OpenFile* tab);
    // A tab left and no other was selected in its place.
    void closed();
    // The user edited the tab's text (`change` absent when the editor cannot
    // say what changed); the tab is marked and kept already.
    void edited(OpenFile* tab, const std::optional<TextChange>& change);
    // The tab's editor loaded a text.
    void loaded(OpenFile* tab);
    // The editor's selection in the tab moved.
    void selectionMoved(OpenFile* tab, const std::optional<LineSelection>& selection);

private:
    // Hears the tab's editor.
    void wireEditor(OpenFile* tab);
    void setSelectedPath(const std::optional<QString>& path);
    // Both go to the drafts' writer, after the writes asked before them.
    void writeDraft(OpenFile* tab, const QString& checkout);
    void removeDraft(const QString& path, const QString& checkout);

    Defaults& m_defaults;
    Drafts m_drafts;
    DraftTiming m_draftTiming;
    std::function<std::optional<QString>()> m_checkout;
    QList<OpenFile*> m_tabs;
    DiffEditorProxy m_idleEditor;
    std::optional<QString> m_selectedPath;
    QStringList m_closedPaths;
};
