#pragma once

#include "app/app_state.h"
#include "forge/branch_summary.h"

#include <QObject>

#include <optional>
#include <variant>

// What the open-a-change modal holds while the user picks the branches and
// writes the title: where the branch list stands, the FROM and INTO choices,
// the typed title, description and draft choice, and the open under way. It
// holds the rules the form shows (the offers of the two pickers, the hint, the
// button's label and whether it is enabled) and announces every change.
class NewChangeState : public QObject {
    Q_OBJECT
public:
    enum class Kind { pullRequest, mergeRequest };

    struct Loading {};
    struct Failed {
        QString message;
    };
    struct Loaded {
        QList<BranchSummary> branches;
    };
    using Phase = std::variant<Loaded, Failed, Loading>;

    // A change the forge has opened, while the bench reads it in.
    struct Arriving {
        qint64 number = 0;
        QString nodeID;
    };

    NewChangeState(Kind kind, std::optional<BranchModals::LocalBranch> local, QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    // "pull request" or "merge request"; "GitHub" or "GitLab"; "#42" or "!42".
    QString kindText() const;
    QString forgeName() const;
    QString numberText(qint64 number) const;
    const std::optional<BranchModals::LocalBranch>& local() const { return m_local; }

    const Phase& phase() const { return m_phase; }
    void fail(const QString& message);
    // The loaded branches: INTO starts at the default branch ("main" without
    // one); a local branch the remote does not have yet goes first with its
    // last commit's headline; a local branch that is not the INTO branch is the
    // FROM choice and suggests the title.
    void load(QList<BranchSummary> branches, const QString& localLastCommitLine = {});

    const std::optional<BranchSummary>& head() const { return m_head; }
    QString base() const { return m_base; }
    QString title() const { return m_title; }
    // The title without spaces and tabs at either end; line breaks stay.
    QString trimmedTitle() const;
    void setTitle(const QString& title);
    QString summary() const { return m_summary; }
    void setSummary(const QString& summary);
    bool asDraft() const { return m_asDraft; }
    void setAsDraft(bool draft);
    bool isChoosingBase() const { return m_isChoosingBase; }
    void toggleChoosingBase();
    bool isOpening() const { return m_isOpening; }
    void setOpening(bool opening);
    std::optional<QString> problem() const { return m_problem; }
    void setProblem(std::optional<QString> problem);
    std::optional<Arriving> arriving() const { return m_arriving; }
    void setArriving(std::optional<Arriving> arriving);

    // The loaded branches other than INTO, and other than FROM.
    QList<BranchSummary> fromOffer() const;
    QList<BranchSummary> intoOffer() const;
    // A FROM row's pick: replaces a suggested title, keeps one the user wrote.
    void pickHead(const BranchSummary& branch);
    // An INTO row's pick; folds the INTO list.
    void pickBase(const BranchSummary& branch);

    bool canOpen() const;
    QString hint() const;
    QString buttonLabel() const;
    // The note about files the change will not carry; none without a local
    // branch or without uncommitted files.
    std::optional<QString> uncommittedNote() const;

    // The head is the local branch, so an open pushes it first.
    bool pushesFirst() const;

Q_SIGNALS:
    void changed();

private:
    void announce() { Q_EMIT changed(); }

    Kind m_kind;
    std::optional<BranchModals::LocalBranch> m_local;
    Phase m_phase = Loading{};
    std::optional<BranchSummary> m_head;
    QString m_base;
    QString m_title;
    QString m_summary;
    bool m_asDraft = false;
    bool m_isOpening = false;
    std::optional<QString> m_problem;
    bool m_isChoosingBase = false;
    std::optional<Arriving> m_arriving;
};
