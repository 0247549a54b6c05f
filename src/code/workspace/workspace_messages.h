#pragma once

#include <QObject>
#include <QString>

#include <optional>

// What the code view says about the workspace: the one-line notice the user
// dismisses, and the failure shown until the next one or its cure.
class WorkspaceMessages : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Where a notice leads the user to put right what it tells of.
    enum class Lead { none, connections };

    const std::optional<QString>& notice() const { return m_notice; }
    Lead noticeLead() const { return m_noticeLead; }
    void setNotice(const std::optional<QString>& notice, Lead lead = Lead::none);
    const std::optional<QString>& problem() const { return m_problem; }
    void setProblem(const std::optional<QString>& problem);

Q_SIGNALS:
    void noticeChanged();
    void problemChanged();

private:
    std::optional<QString> m_notice;
    Lead m_noticeLead = Lead::none;
    std::optional<QString> m_problem;
};
