#pragma once

#include "stack/stack_card.h"
#include "stackview/stack_project_card_view.h"
#include "ui/kit_widget.h"

#include <QList>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>

class AppState;
class ModelContext;
class Project;

// A quick look, from anywhere in a bench window, at what one project's
// packages need: the stack's card of the project's repository laid over the
// window on a dimmed backdrop, or a line saying the stack does not track it.
// A click on the backdrop, the close badge or Escape closes it, by clearing
// the window's stackPeekProjectID; Tab stays among its controls.
class StackPeek : public KitWidget {
    Q_OBJECT
public:
    static constexpr double cardWidth = 494;
    static const QString untrackedText;

    // What the screen around the card gives it: a drawing of its counts, its
    // header controls and what opening it shows. Each may be empty.
    struct Parts {
        std::function<QWidget*(const ProjectRollup&, RepoKnown)> summary;
        std::function<QList<QWidget*>(const StackCard&)> actions;
        std::function<void(const StackCard&)> open;
        CommandBlock::OpenInTerminal openInTerminal;
    };

    StackPeek(AppState& state, ModelContext& context, Project& project, Parts parts, QWidget* parent = nullptr);

    // The card of the project's repository, the repository keys compared
    // without regard to letter case; of several, the first by name. None
    // without a repository or when the caches know none.
    static std::optional<StackCard> cardFor(Project& project, const ModelContext& caches);

    StackProjectCardView* cardView() const { return m_cardView; }
    QWidget* closeBadge() const { return m_badge; }
    QWidget* panel() const { return m_panel; }
    void close();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void place();

    AppState& m_state;
    ModelContext& m_context;
    QUuid m_projectID;
    Parts m_parts;
    std::optional<StackCard> m_card;
    QWidget* m_panel = nullptr;
    StackProjectCardView* m_cardView = nullptr;
    QWidget* m_badge = nullptr;
    QPointer<QWidget> m_watchedParent;
};
