#pragma once

#include "git/file_status.h"
#include "screenkit/file_header_frame.h"

#include <QMetaObject>

class ChangeStepper;
class CodeWorkspace;
class FileNotes;
class OpenFile;
class OutlineButton;
class RenderToggle;
class StatusBadge;
class StyledLabel;

// The strip above the selected tab's editor in the code section: the file's
// path, its state against the checkout's base with the number of changes and
// the one stepped to, badges for merge conflicts and problems, notes about
// its language server, the switch between a markdown file's source and its
// rendered form, the buttons that step through its changes, and for a file
// git lists as conflicted, the button that saves and stages it as resolved.
// It follows the workspace's selected tab by itself and keeps the keys that
// step through the changes and the changed files.
class CodeFileHeader : public FileHeaderFrame {
    Q_OBJECT

public:
    CodeFileHeader(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // The status word of a file and whether it is drawn green.
    struct StatusWord {
        QString word;
        bool isGreen = false;
    };
    static StatusWord statusWord(FileStatus status);
    // "since main · 3 changes, on 2 · edited", for the selected tab.
    static QString changeSummary(const CodeWorkspace& workspace, const OpenFile* tab);
    // "1 conflict", "2 conflicts".
    static QString conflictText(int count);

    // Saves the selected file and stages it as resolved; nothing is staged
    // when the save fails.
    void markResolved();

    StyledLabel& path() const { return *m_path; }
    StyledLabel& word() const { return *m_word; }
    StyledLabel& summary() const { return *m_summary; }
    StatusBadge& conflicts() const { return *m_conflicts; }
    FileNotes& notes() const { return *m_notes; }
    RenderToggle& renderToggle() const { return *m_renderToggle; }
    ChangeStepper& stepper() const { return *m_stepper; }
    OutlineButton& markResolvedButton() const { return *m_resolve; }

private:
    // Starts following the workspace's selected tab.
    void follow();
    void refresh();
    void step(int step);

    CodeWorkspace& m_workspace;
    QMetaObject::Connection m_tabChanges;
    QWidget* m_info;
    StyledLabel* m_path;
    StyledLabel* m_word;
    StyledLabel* m_summary;
    StatusBadge* m_conflicts;
    FileNotes* m_notes;
    QWidget* m_controls;
    OutlineButton* m_resolve;
    RenderToggle* m_renderToggle;
    ChangeStepper* m_stepper;
};
