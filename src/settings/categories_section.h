#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>

class ModelContext;
class NewButton;
class RuledList;

// The bench's categories, in their order: add one, rename it in place, give
// it another of the twelve hues, mark whether its projects link to GitHub,
// and delete one no project uses. Every change writes the model at once;
// adding, recolouring, Return in a name and deleting save.
class CategoriesSection : public QWidget {
    Q_OBJECT
public:
    explicit CategoriesSection(ModelContext& context, QWidget* parent = nullptr);

    NewButton& addButton() const { return *m_add; }
    RuledList& list() const { return *m_list; }

private:
    // Builds the rows again when the categories themselves changed, not for
    // an edit inside a row, so typing keeps its field.
    void follow();
    void addCategory();

    ModelContext& m_context;
    NewButton* m_add;
    RuledList* m_list;
    QList<QUuid> m_shown;
};
