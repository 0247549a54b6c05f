#include "settings/categories_section.h"

#include "model/bench_save.h"
#include "model/category.h"
#include "platform/store/model_context.h"
#include "settings/category_row.h"
#include "settings/new_button.h"
#include "settings/section_heading.h"
#include "settings/settings_text.h"
#include "ui/category_hue_choice.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QList<Category*> sortedCategories(const ModelContext& context)
{
    QList<Category*> categories = context.fetch<Category>().value_or(QList<Category*>{});
    std::ranges::stable_sort(categories, {}, &Category::sortIndex);
    return categories;
}

} // namespace

CategoriesSection::CategoriesSection(ModelContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_add(new NewButton(QStringLiteral("+ ADD"))), m_list(new RuledList)
{
    setObjectName(QStringLiteral("categories-section"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->addWidget(new SectionHeading(QStringLiteral("CATEGORIES")));
    head->addStretch(1);
    head->addWidget(m_add);
    column->addLayout(head);
    column->addWidget(SettingsText::note(QStringLiteral(
        "A project has exactly one. Colours come from a fixed palette so every label stays legible in both themes.")));
    column->addWidget(m_list);
    connect(m_add, &NewButton::clicked, this, &CategoriesSection::addCategory);
    connect(&m_context, &ModelContext::changed, this, &CategoriesSection::follow);
    follow();
}

void CategoriesSection::follow()
{
    const QList<Category*> categories = sortedCategories(m_context);
    QList<QUuid> ids;
    for (const Category* category : categories)
        ids.append(category->id());
    if (ids == m_shown) {
        for (int i = 0; i < m_list->rowCount(); ++i)
            static_cast<CategoryRow*>(m_list->row(i))->refresh();
        return;
    }
    m_shown = ids;
    m_list->clear();
    for (Category* category : categories)
        m_list->addRow(new CategoryRow(*category, m_context));
}

void CategoriesSection::addCategory()
{
    const QList<Category*> categories = sortedCategories(m_context);
    QSet<int> used;
    int sortIndex = 0;
    for (const Category* category : categories) {
        used.insert(category->hueIndex());
        sortIndex = std::max(sortIndex, category->sortIndex());
    }
    Category* made = m_context.insert(ModelObject::make<Category>(
        QStringLiteral("New category"), firstFreeCategoryHue(used), sortIndex + 1, Category::GitHubLinks::no));
    (void)saveBench(m_context);
    follow();
    // The new name is selected, so what is typed next names the category.
    for (int i = 0; i < m_list->rowCount(); ++i) {
        auto* row = static_cast<CategoryRow*>(m_list->row(i));
        if (row->category().id() == made->id()) {
            row->nameField().setFocus(Qt::OtherFocusReason);
            row->nameField().selectAll();
        }
    }
}

#include "moc_categories_section.cpp"
