#pragma once

#include <QObject>
#include <QString>

#include <functional>

class AppState;

// Carries out, for one window, the requests its state holds for the code
// section: a repository or branch to open (with a task to hand to an agent, a
// draft or a terminal command), a folder, a checkout, a merged branch's
// worktree, a file. Each request is consumed once: the file request before
// anything else, the others after. Requests placed before the window had its
// main view are carried out when this is made.
//
// The code section is not built yet, so no request can be carried further:
// each is logged under "handoff" and said once through `note`, a hand-over's
// cover is taken down, and nothing is opened.
class CodeHandoff : public QObject {
    Q_OBJECT

public:
    CodeHandoff(AppState& state, std::function<void(const QString&)> note, QObject* parent = nullptr);

private:
    void carryOutCodeRequest();
    void openFolderRequest();
    void openCheckoutRequest();
    void offerMergedCleanup();
    void handleFileRequest();
    void unavailable(const QString& sentence);

    AppState& m_state;
    std::function<void(const QString&)> m_note;
};
