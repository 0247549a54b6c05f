#pragma once

#include "forge/repository_summary.h"
#include "ui/kit_button.h"

#include <optional>

// One repository of the connect modal's list: a selection dot, owner/name (its
// start gives way when too long) with CURRENT for the project's own, the push
// line or the project that already has it, and its visibility. A repository
// another project has is faded and takes no clicks.
class RepoRow : public KitButton {
    Q_OBJECT
public:
    // How the row stands in the picker.
    struct Standing {
        bool isSelected = false;
        // The project's own repository.
        bool isCurrent = false;
        // The project that already has the repository.
        std::optional<QString> takenBy;
    };

    RepoRow(RepositorySummary repository, Standing standing, QWidget* parent = nullptr);

    const RepositorySummary& repository() const { return m_repository; }
    bool isSelected() const { return m_standing.isSelected; }
    bool isCurrent() const { return m_standing.isCurrent; }
    bool isTaken() const { return m_standing.takenBy.has_value(); }
    QString secondLine(const QDateTime& now) const;
    QString visibilityTag() const;
    static QString helpText(const RepositorySummary& repository, const std::optional<QString>& takenBy);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RepositorySummary m_repository;
    Standing m_standing;
};
