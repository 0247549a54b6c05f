#pragma once

#include "model/project_rollup.h"

#include <QHash>
#include <QObject>
#include <QString>

class ModelContext;

// The package counts by repository key over the stack caches, kept current:
// counted again whenever a package, project reference or analysis changes,
// and announced only when the counts differ.
class StackRollups : public QObject {
    Q_OBJECT

public:
    explicit StackRollups(ModelContext& caches, QObject* parent = nullptr);

    const QHash<QString, ProjectRollup>& rollups() const { return m_rollups; }
    // Gives a view that shows the counts (any with `setRollups`) the counts
    // now and again whenever they change, while the view lives.
    template <class View> View* follow(View* view)
    {
        view->setRollups(m_rollups);
        connect(this, &StackRollups::changed, view, [this, view] { view->setRollups(m_rollups); });
        return view;
    }

Q_SIGNALS:
    void changed();

private:
    void recount();

    ModelContext& m_caches;
    QHash<QString, ProjectRollup> m_rollups;
};
