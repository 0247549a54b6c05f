#pragma once

#include "codeview/git_change_list.h"
#include "codeview/git_panel_texts.h"
#include "git/source_control.h"
#include "ui/kit_widget.h"

#include <QSet>

#include <functional>
#include <optional>

class CodeWorkspace;
class GitCommitBox;
class GitOperationBanner;
class GitSyncBlock;
class QLabel;
class QMenu;
class QStackedLayout;
class QuietButton;
class QuietScroll;
class StyledLabel;

// The sidebar's git panel over the window's checkout: an operation under way
// with its way out, the branch and its sync buttons, the commit box, the
// last failure, and the changed files in three folding sections with their
// actions. Every git command goes through the workspace's source control, one
// at a time; what would lose work is asked first. The panel keeps only which
// sections are folded and the default branch it learned for the checkout.
class GitPanel : public KitWidget {
    Q_OBJECT

public:
    using Section = GitPanelTexts::Section;

    explicit GitPanel(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // Asks before the panel acts; true goes ahead. A platform question
    // unless replaced.
    std::function<bool(const GitPanelTexts::Question& question)> confirm;

    // The centred line shown instead of the column; empty while the column
    // shows.
    QString centredMessage() const;
    GitOperationBanner& banner() { return *m_banner; }
    GitSyncBlock& syncBlock() { return *m_sync; }
    GitCommitBox& commitBox() { return *m_commit; }
    GitChangeList& changeList() { return *m_list; }
    // The last failure's text and its dismissal; hidden without one.
    QLabel& problemText() { return *m_problem; }
    QuietButton& problemButton() { return *m_problemOK; }
    // Over the empty list; empty when changes are listed.
    QString emptyNote() const;
    const std::optional<QString>& defaultBranch() const { return m_defaultBranch; }
    bool isCollapsed(Section section) const { return m_collapsed.contains(section); }

    // What the headers and rows offer; the menus hold every action of a line.
    QList<GitChangeList::Action> actionsOf(const GitChangeList::Line& line);
    QMenu* menuOf(const GitChangeList::Line& line);
    void toggle(Section section);

    // The key guide's stage key: while the list has the keyboard, the file
    // it is on, staged from the changes or unstaged from the staged; anywhere
    // else, the file in front, staged while some of its changes are not,
    // else unstaged. A file in conflict is left to Mark as Resolved.
    void stageFromKey();
    // Gives the list the keyboard; the panel takes it while it shows no list.
    void takeKeyboard();

    // The file operations of the rows and the operation under way.
    void openFile(const QString& path);
    void stage(const QString& path);
    void unstage(const QString& path, GitState::Head head);
    void takeSide(SourceControl::Side side, const QString& path);
    void confirmDiscard(const QList<GitChange>& changes);
    void markResolved(const QString& path);
    void confirmAbort(GitOperation::Kind kind);
    void continueOperation(GitOperation::Kind kind);
    // The commit the box offers now; nothing when none is.
    void commit();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void refreshLines();
    void restyle();
    void placeEmpty();
    // Learns the default branch of a new checkout, then reads its state.
    void followCheckout();
    void ask(const GitPanelTexts::Question& question, const std::function<void()>& action);
    void pull();
    void push();
    void publish();
    void updateFromDefault();
    void fetch();

    CodeWorkspace& m_workspace;
    QSet<Section> m_collapsed;
    std::optional<QString> m_defaultBranch;
    // The checkout whose default branch was last asked for.
    std::optional<std::optional<QString>> m_learnedFor;
    QStackedLayout* m_pages;
    StyledLabel* m_centred;
    QWidget* m_column;
    GitOperationBanner* m_banner;
    QWidget* m_bannerRule;
    GitSyncBlock* m_sync;
    GitCommitBox* m_commit;
    QWidget* m_problemRow;
    QLabel* m_problem;
    QuietButton* m_problemOK;
    QuietScroll* m_scroll;
    GitChangeList* m_list;
    StyledLabel* m_empty;
};
