#pragma once

#include "tasks/week_agent_work.h"
#include "ui/kit_button.h"

#include <QFrame>
#include <QList>

#include <functional>

class AppState;

// One row of the agent work list: the title with where the agent stands, and
// the project, branch and pull request below. A click runs the row's action.
class AgentWorkRow : public KitButton {
    Q_OBJECT
public:
    AgentWorkRow(AgentWork::Item item, QWidget* parent = nullptr);

    const AgentWork::Item& item() const { return m_item; }
    QColor stateColour() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout;
    Layout layoutFor(int width) const;

    AgentWork::Item m_item;
};

// "IN AGENTS' HANDS": the work that coding agents hold, one row per checkout.
// A click on a row closes the list and opens the review gate or the agent's
// checkout in Code (AgentWork::open).
class AgentWorkList : public QFrame {
    Q_OBJECT
public:
    AgentWorkList(AppState& state, const QList<AgentWork::Item>& items, std::function<void()> close,
                  QWidget* parent = nullptr);

    QList<AgentWorkRow*> rows() const { return m_rows; }

Q_SIGNALS:
    // The list went away: closed by a row, or dismissed by a click outside it.
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QList<AgentWorkRow*> m_rows;
};
