#pragma once

#include "git/git_operation.h"
#include "ui/kit_widget.h"

class AccentButton;
class QuietButton;
class StyledLabel;

// The band over the git panel while git stops inside a merge, rebase,
// cherry-pick or revert: a dot and the operation's name, its progress, what
// is left to do, and the buttons that abort or continue it. The dot and the
// text turn from amber to the accent once no file is in conflict, which is
// when Continue works.
class GitOperationBanner : public KitWidget {
    Q_OBJECT

public:
    // Whether a git command runs, so that neither button may start another.
    enum class Busy { no, yes };

    explicit GitOperationBanner(QWidget* parent = nullptr);

    void showOperation(const GitOperation& operation, qsizetype conflicts, Busy busy);

    QuietButton& abortButton() { return *m_abort; }
    AccentButton& continueButton() { return *m_continue; }
    QString explanation() const;
    QString detail() const;

Q_SIGNALS:
    void abortClicked();
    void continueClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor signal() const;
    void restyle();

    qsizetype m_conflicts = 0;
    StyledLabel* m_title;
    StyledLabel* m_detail;
    StyledLabel* m_explanation;
    QuietButton* m_abort;
    AccentButton* m_continue;
};
