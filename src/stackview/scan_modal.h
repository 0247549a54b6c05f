#pragma once

#include "stackview/scan_state.h"
#include "ui/modal_shell.h"

#include <QTimer>

class AccentButton;
class QVBoxLayout;
class StyledLabel;

// The "Scan repositories" dialog: the bench's repositories to choose for the
// account's scan (and the account's projects not on the bench, to put there),
// what the last scan found that is not tracked, grouped by registry, and what
// the account tracks, each with its actions. Problems show in the footer, and
// those of tracking under the tracked column's heading.
class ScanModal : public ModalShell {
    Q_OBJECT
public:
    ScanModal(AccountEnvironment environment, ModelContext& context, AppWide& wide, std::function<void()> onDismiss,
              QWidget* parent = nullptr);

    ScanState& state() { return m_state; }

protected:
    bool event(QEvent* event) override;

private:
    void rebuild();
    QWidget* makeColumns();
    QWidget* makeColumn(const QString& title, QWidget* trailing, QWidget* under, QWidget* list);
    QWidget* repositoryColumn();
    QWidget* untrackedColumn();
    QWidget* trackingColumn();
    // Asks before "Clear" untracks every one of the `count` packages.
    void askToClear(qsizetype count);
    QWidget* message(const QString& title, const QString& second, QWidget* parent);

    ScanState m_state;
    StyledLabel* m_problem = nullptr;
    QTimer m_rebuild;
};
