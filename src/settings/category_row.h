#pragma once

#include "settings/ruled_list.h"

class Category;
class KitButton;
class ModelContext;
class QCheckBox;
class QLineEdit;
class StyledLabel;
class QuietButton;

// One category of the list: its swatch, which opens the hue picker; its name,
// edited in place; the mark that its projects link to GitHub; and how many
// projects use it, or Delete when none does.
class CategoryRow : public RuledRow {
    Q_OBJECT
public:
    CategoryRow(Category& category, ModelContext& context, QWidget* parent = nullptr);

    const Category& category() const { return m_category; }
    QLineEdit& nameField() const { return *m_name; }
    QCheckBox& repoMark() const { return *m_repo; }
    // Shows the category as the model has it now.
    void refresh();

private:
    void openHues();

    Category& m_category;
    ModelContext& m_context;
    KitButton* m_swatch;
    QLineEdit* m_name;
    QCheckBox* m_repo;
    StyledLabel* m_count;
    QuietButton* m_delete;
};
