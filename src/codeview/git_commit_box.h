#pragma once

#include "codeview/git_panel_texts.h"
#include "ui/growing_text_box.h"
#include "ui/kit_widget.h"

class AccentButton;

// The git panel's commit message, growing from one line to eight, over the
// button that makes the commit the panel offers. Ctrl+Return in the message
// commits as the button does; Return alone stays a line break.
class GitCommitBox : public KitWidget {
    Q_OBJECT

public:
    explicit GitCommitBox(QWidget* parent = nullptr);

    // The message as kept for the checkout; the field keeps its caret when
    // the text is what it already shows.
    void showMessage(const QString& message);
    // What the panel is doing while it offers a commit.
    struct Situation {
        // A git run is under way: nothing can be committed until it ends.
        bool busy = false;
        // A merge waits for its commit, which may take git's own message.
        bool mergeUnderWay = false;
    };
    void showOffer(const std::optional<GitPanelTexts::CommitOffer>& offer, const QString& refusal, Situation situation);

    QPlainTextEdit& field() { return *m_field; }
    AccentButton& button() { return *m_button; }

Q_SIGNALS:
    void messageEdited(const QString& message);
    // The button or Ctrl+Return, with a commit offered.
    void commitAsked();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();

    GrowingTextBox* m_field;
    AccentButton* m_button;
    bool m_offered = false;
};
