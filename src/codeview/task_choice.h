#pragma once

#include "ui/kit_button.h"

#include <optional>

class ProjectTask;

// One open task in the hand-off chooser: its issue and title, and the branch
// its work goes on; lighter while the pointer is over it.
class TaskChoice : public KitButton {
    Q_OBJECT

public:
    explicit TaskChoice(const ProjectTask& task, QWidget* parent = nullptr);

    const QString& titleText() const { return m_title; }
    const std::optional<QString>& branch() const { return m_branch; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    std::optional<QString> m_branch;
};
