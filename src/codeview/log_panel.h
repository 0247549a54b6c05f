#pragma once

#include "codeview/sidebar_panel.h"

#include <QList>

class CodeWorkspace;
class LogRow;
struct GitLogEntry;

// The sidebar's log: the checkout's newest commits, one row each. Picking one
// makes the commit just before it the base the changed files are compared
// with and returns the sidebar to its files. The log is read again whenever
// the checkout, its branch or the number of its changes moves, while the
// panel shows.
class LogPanel : public SidebarPanel {
    Q_OBJECT

public:
    explicit LogPanel(CodeWorkspace& workspace, QWidget* parent = nullptr);

    // What a change of asks for a new read: "<checkout>|<branch>|<changes>".
    QString loadKey() const;
    const QList<LogRow*>& rows() const { return m_rows; }
    // The base becomes the commit before the entry (the entry itself for a
    // root commit) and the sidebar shows its files.
    void pickBase(const GitLogEntry& entry);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void showLog();
    void markBase();

    CodeWorkspace& m_workspace;
    QList<LogRow*> m_rows;
    // The key of the last read asked for; none before the first.
    std::optional<QString> m_loaded;
};
