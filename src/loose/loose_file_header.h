#pragma once

#include "ui/kit_widget.h"

class ChangeStepButton;
class IssueStatusButton;
class LooseFile;
class QBoxLayout;
class QuietButton;
class StyledLabel;

// The top of a file's window: the folder the file lives in, a status line of
// changes since it was saved, its problems and its language tools, and the
// buttons that step through the changes. Beside each other while the window
// is wide enough, the buttons under the rest otherwise.
class LooseFileHeader : public KitWidget {
    Q_OBJECT

public:
    LooseFileHeader(LooseFile& file, QWidget* parent = nullptr);

    // "not in a repository · 3 changes since saved, on 2 · edited".
    static QString statusLine(const LooseFile& file);
    // The file's folder with the home folder as "~".
    static QString folderLine(const LooseFile& file);

    // Reads the document again.
    void refresh();
    bool isNarrow() const;

    StyledLabel& status() const { return *m_status; }
    IssueStatusButton& issueStatus() const { return *m_issues; }
    StyledLabel& notChecked() const { return *m_notChecked; }
    StyledLabel& fetching() const { return *m_fetching; }
    QuietButton& syntaxOnly() const { return *m_syntaxOnly; }
    ChangeStepButton& previous() const { return *m_previous; }
    ChangeStepButton& next() const { return *m_next; }
    QWidget& navigation() const { return *m_navigation; }

Q_SIGNALS:
    void stepped(int step);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void folderMenu(const QPoint& at);
    void arrange();

    LooseFile& m_file;
    QBoxLayout* m_layout;
    QWidget* m_left;
    StyledLabel* m_folder;
    StyledLabel* m_status;
    IssueStatusButton* m_issues;
    StyledLabel* m_notChecked;
    StyledLabel* m_fetching;
    QuietButton* m_syntaxOnly;
    QWidget* m_navigation;
    ChangeStepButton* m_previous;
    ChangeStepButton* m_next;
};
