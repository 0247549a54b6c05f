#pragma once

#include "ui/kit_widget.h"

#include <QList>

#include <functional>

class AppState;
class ModelContext;
class Project;

// The narrow strip at the board's right edge: "DONE" with the number of
// finished projects (whatever the filter). A card dropped on it finishes its
// project and the window asks for the closing note.
class DoneStrip : public KitWidget {
    Q_OBJECT
public:
    DoneStrip(AppState& state, ModelContext& context, QWidget* parent = nullptr);

    void refresh(const QList<Project*>& live, qsizetype finished);
    qsizetype count() const { return m_count; }
    bool isHighlighted() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    AppState& m_state;
    ModelContext& m_context;
    QList<Project*> m_live;
    qsizetype m_count = 0;
};
