#pragma once

#include "ui/kit_widget.h"

class DiffEditor;
class EditorCommandAnchor;
class FilePreview;
class LooseFile;
class LooseFileHeader;
class QVBoxLayout;
class StyledLabel;

// The whole content of a file's own window: the header, a line for a failed
// save, the notice of a change on disk, the language-tools question, and the
// editor on the document's text, or why the file cannot be edited. It registers
// the document for the application's Save and Wrap Lines, starts following the
// disk when shown, and keeps the window's unsaved mark and background in step.
class LooseFileView : public KitWidget {
    Q_OBJECT

public:
    LooseFileView(LooseFile& file, QWidget* parent = nullptr);

    LooseFile& file() const { return m_file; }
    LooseFileHeader& header() const { return *m_header; }
    // The editor; none for a file that cannot be edited.
    DiffEditor* editor() const { return m_editor; }
    // The lines between the header and the body that are shown now.
    QWidget* problemLine() const { return m_problemLine; }
    StyledLabel& problem() const { return *m_problem; }
    QWidget* banner() const { return m_banner; }
    QWidget* question() const { return m_question; }
    // What shows in place of the editor: a picture, or the refusal.
    FilePreview* preview() const { return m_preview; }
    StyledLabel* message() const { return m_message; }

    // Steps the editor to the previous (-1) or next (+1) change; nothing
    // without changes.
    void step(int step);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void applyChrome();
    void showEditor();
    void dropLine(QWidget*& line);

    LooseFile& m_file;
    QVBoxLayout* m_column;
    LooseFileHeader* m_header;
    EditorCommandAnchor* m_anchor;
    QWidget* m_problemLine;
    StyledLabel* m_problem;
    QWidget* m_banner = nullptr;
    QWidget* m_question = nullptr;
    DiffEditor* m_editor = nullptr;
    FilePreview* m_preview = nullptr;
    StyledLabel* m_message = nullptr;
    int m_bannerState = -1;
    bool m_asks = false;
};
