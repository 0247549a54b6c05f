#pragma once

#include "agents/agent_event.h"
#include "agents/commands_allowed.h"
#include "ui/kit_widget.h"

class AccentButton;
class OutlineButton;
class QCheckBox;
class QPlainTextEdit;
class StyledLabel;

// The agent's request to use a tool, in place of the composer: what it
// wants to do, the command or input, "Deny" (Escape) and "Allow" (Return),
// and a check box that lets it run commands in the whole repository from
// then on.
class ApprovalCard : public KitWidget {
    Q_OBJECT

public:
    ApprovalCard(const AgentEvent& ask, int others, const QString& repository, CommandsAllowed::Commands commands,
                 QWidget* parent = nullptr);

    // "Run this command?" for the shell, else the tool named in a question.
    static QString title(const std::optional<QString>& tool);
    static QString othersText(int others);

    QString titleText() const;
    QString othersShown() const;
    QPlainTextEdit& commandBox() const { return *m_command; }
    QCheckBox& allowHere() const { return *m_allowHere; }
    AccentButton& allowButton() const { return *m_allow; }

Q_SIGNALS:
    void answered(Approval approval);
    void allowHereChanged(bool allowed);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    void fitCommand();

    StyledLabel* m_title;
    StyledLabel* m_others;
    QPlainTextEdit* m_command;
    QCheckBox* m_allowHere;
    OutlineButton* m_deny;
    AccentButton* m_allow;
};
