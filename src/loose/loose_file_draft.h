#pragma once

#include "code/workspace/drafts.h"
#include "platform/debounce.h"

#include <QObject>
#include <QString>

#include <chrono>

class LooseFile;

// The draft of a single-file window's unsaved text, on disk for as long as
// the text is unsaved: written a moment after each burst of edits, and
// during steady typing at least every other moment, off the interface thread, and removed once the text is saved, discarded or matches the file
// again. A draft taken back at open stays on disk until then as well, so an
// end nothing can catch (SIGKILL, a crash, the display gone, a power cut)
// loses at most the last moment's typing. Interface thread only; `file` must
// outlive it.
class LooseFileDraft : public QObject {
    Q_OBJECT

public:
    // A draft is written this long after the last edit, and at most twice
    // this long after the first edit it does not hold yet.
    static constexpr std::chrono::milliseconds delay{1000};

    LooseFileDraft(LooseFile& file, Drafts drafts, Debounce::Sleep sleep = Debounce::sleepOnTimer,
                   QObject* parent = nullptr);

    // Gives the file the draft a run before this one left of it; the draft
    // stays on disk while the text it brought stays unsaved.
    void restore();
    // Writes the unsaved text now, in place of a pending write: an end that
    // follows at once keeps it.
    void keep();
    // The edits are dropped: the draft goes, and nothing pending is written.
    void discard();

private:
    void unsavedChanged();
    void write();
    void remove();

    LooseFile& m_file;
    Drafts m_drafts;
    // The file's name and its folder, under which its draft is kept.
    QString m_name;
    QString m_folder;
    Debounce::Timing m_timing;
    // Unsaved text not on its way to disk yet.
    Debounce m_wait{*this};
    // A draft of the file may be on disk.
    bool m_onDisk = false;
};
