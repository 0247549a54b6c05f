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

    const std::optional<QString>& notice() const { return m_notice; }
    void setNotice(const std::optional<QString>& notice);
    const std::optional<QString>& problem() const { return m_problem; }
    void setProblem(const std::optional<QString>& problem);

Q_SIGNALS:
    void noticeChanged();
    void problemChanged();

private:
    std::optional<QString> m_notice;
    std::optional<QString> m_problem;
};
