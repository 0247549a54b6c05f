#pragma once

#include "screenkit/file_header_frame.h"

class ChangeStepButton;
class ChangeStepper;
class FileNotes;
class IssueStatusButton;
class LooseFile;
class QuietButton;
class StyledLabel;

// The top of a file's window: the folder the file lives in, a status line of
// changes since it was saved, its problems and its language tools, and the
// buttons that step through the changes. Beside each other while the window
// is wide enough, the buttons under the rest otherwise.
class LooseFileHeader : public FileHeaderFrame {
    Q_OBJECT

public:
    LooseFileHeader(LooseFile& file, QWidget* parent = nullptr);

    // "not in a repository · change 2 of 3 since saved · edited".
    static QString statusLine(const LooseFile& file);
    // The file's folder with the home folder as "~".
    static QString folderLine(const LooseFile& file);

    // Reads the document again.
    void refresh();

    StyledLabel& status() const { return *m_status; }
    IssueStatusButton& issueStatus() const;
    ChangeStepButton& previous() const;
    ChangeStepButton& next() const;

Q_SIGNALS:
    void stepped(int step);

private:
    void folderMenu(const QPoint& at);

    LooseFile& m_file;
    QWidget* m_left;
    StyledLabel* m_folder;
    StyledLabel* m_status;
    FileNotes* m_notes;
    ChangeStepper* m_stepper;
};
