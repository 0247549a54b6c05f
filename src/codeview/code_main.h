#pragma once

#include "code/workspace/open_file.h"
#include "codeview/code_body_choice.h"
#include "editor/diff_editor_style.h"
#include "screenkit/address_opener.h"
#include "ui/kit_widget.h"

#include <QPointer>

#include <functional>

class CleanupOffer;
class CodeFileHeader;
class CodeWorkspace;
class DiffEditor;
class FilePreview;
class LanguageToolsQuestion;
class MarkdownView;
class OutsideChangeBanner;
class QStackedWidget;
class QVBoxLayout;
class StripFrame;
class StyledLabel;
class TabBar;

// The middle pane of the code section, top to bottom: the workspace's
// strips (a failure, a notice, the offer to remove a merged worktree, the
// question about language tools), the tab bar, and the selected file with
// its header, the banner about a change made on disk, and its body: the
// editor, the markdown rendered, a preview, or a note in its place. It keeps
// nothing of its own; every change of the workspace shows again.
class CodeMain : public KitWidget {
    Q_OBJECT

public:
    explicit CodeMain(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // The strips shown now, top to bottom, then the tab bar when it shows.
    QList<QWidget*> shownStrips() const;
    StyledLabel& problem() const { return *m_problemText; }
    StyledLabel& notice() const { return *m_noticeText; }
    CleanupOffer& cleanup() const { return *m_cleanup; }
    LanguageToolsQuestion* question() const { return m_question; }
    TabBar& tabBar() const { return *m_tabBar; }
    CodeFileHeader& header() const { return *m_header; }
    OutsideChangeBanner* banner() const { return m_banner; }

    // What the body shows now, and the widget showing it.
    const CodeBodyChoice& body() const { return m_body; }
    QWidget* bodyWidget() const;
    DiffEditor& editor() const { return *m_editor; }
    StyledLabel& note() const;
    // How the links of a rendered markdown file and of the editor's hover
    // notes open.
    void setOpener(AddressOpener opener);
    // Opens Settings ▸ Connections, where a notice that needs a sign-in
    // leads; set by the window.
    std::function<void()> openConnections;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    StripFrame* makeNotice();
    void refresh();
    void refreshQuestion();
    void refreshFile();
    void showBody(const CodeBodyChoice& choice, OpenFile* tab);
    void watchSelected();
    const DiffEditorStyle& editorStyle();
    // The repository the question names: its link's name, else the
    // checkout's folder; none without either.
    std::optional<QString> repositoryName() const;

    CodeWorkspace& m_workspace;
    QVBoxLayout* m_column;
    StripFrame* m_problem;
    StyledLabel* m_problemText;
    // Before the strip, which sets it as it is made.
    StyledLabel* m_noticeText = nullptr;
    QWidget* m_noticeConnections = nullptr;
    StripFrame* m_notice;
    CleanupOffer* m_cleanup;
    LanguageToolsQuestion* m_question = nullptr;
    QString m_questionName;
    TabBar* m_tabBar;
    QWidget* m_file;
    QVBoxLayout* m_fileColumn;
    CodeFileHeader* m_header;
    QWidget* m_headerRule;
    OutsideChangeBanner* m_banner = nullptr;
    QStackedWidget* m_bodies;
    QWidget* m_empty;
    FilePreview* m_note;
    DiffEditor* m_editor;
    MarkdownView* m_markdown;
    FilePreview* m_preview = nullptr;
    CodeBodyChoice m_body;
    QPointer<OpenFile> m_watched;
    std::optional<Look> m_styleLook;
    DiffEditorStyle m_style;
};
