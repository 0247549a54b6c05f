#pragma once

#include <QPointer>

#include <QWidget>
#include <optional>

class AppState;
#include "ui/modal_shell.h"

// Asks before a link of the app's scheme opens a repository in Code: a link
// can come from any web page or program, and opening a branch can make a
// worktree. It shows, over the window, while the window's state holds a code
// link waiting (pendingCodeLink); "Open" confirms it, "Not now", Escape, the
// close control and a click beside the card drop it.
class CodeLinkPrompt : public QObject {
    Q_OBJECT

public:
    // `layer` is the widget the question covers (the window's modal layer).
    CodeLinkPrompt(AppState& state, QWidget& layer, QObject* parent = nullptr);

    ModalShell* shell() const { return m_shell; }

    // The question for a link to `remotePath`, on `branch` when it names one.
    static QString question(const QString& remotePath, const std::optional<QString>& branch);

private:
    void present();

    AppState& m_state;
    QWidget& m_layer;
    QPointer<ModalShell> m_shell;
};
