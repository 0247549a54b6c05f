#include "settings/categories_section.h"
#include "settings/sample_projects_section.h"

#include "model/category.h"
#include "model/demo_bench.h"
#include "model/project.h"
#include "model/remote_source.h"
#include "settings/category_row.h"
#include "settings/new_button.h"
#include "settings/ruled_list.h"
#include "settings_fixture.h"
#include "support/wait_until.h"
#include "ui/kit_button.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

namespace {

class CategoriesPageTest : public SettingsFixture {
protected:
    Category* addCategory(const QString& name, int hue, int sortIndex)
    {
        return bench->insert(ModelObject::make<Category>(name, hue, sortIndex, Category::GitHubLinks::no));
    }

    QList<Category*> categories() const
    {
        QList<Category*> all = bench->fetch<Category>().value_or(QList<Category*>{});
        std::ranges::sort(all, {}, &Category::sortIndex);
        return all;
    }

    CategoryRow* row(CategoriesSection& section, int index)
    {
        return static_cast<CategoryRow*>(section.list().row(index));
    }
};

TEST_F(CategoriesPageTest, AddingTakesTheFirstFreeHueAndTheNextPlace)
{
    auto* section = place(new CategoriesSection(*bench));
    QTest::mouseClick(&section->addButton(), Qt::LeftButton);
    ASSERT_EQ(categories().size(), 1);
    EXPECT_EQ(categories()[0]->name(), u"New category"_qs);
    EXPECT_EQ(categories()[0]->hueIndex(), 0);
    EXPECT_EQ(categories()[0]->sortIndex(), 1);
    EXPECT_FALSE(bench->hasChanges());

    addCategory(u"B"_qs, 1, 2);
    addCategory(u"C"_qs, 3, 7);
    section->addButton().setFocus(Qt::TabFocusReason);
    QTest::keyClick(&section->addButton(), Qt::Key_Space);
    EXPECT_EQ(categories().back()->hueIndex(), 2);
    EXPECT_EQ(categories().back()->sortIndex(), 8);
    EXPECT_TRUE(waitUntil([&] { return section->list().rowCount() == 4; }));
    // Whether by the pointer or the keyboard, the new name takes what is
    // typed next.
    QLineEdit& name = row(*section, 3)->nameField();
    EXPECT_TRUE(name.hasFocus());
    EXPECT_EQ(name.selectedText(), u"New category"_qs);
    QTest::keyClicks(QApplication::focusWidget(), u"Kilns"_qs);
    EXPECT_EQ(categories().back()->name(), u"Kilns"_qs);
}

TEST_F(CategoriesPageTest, ARowEditsItsCategoryInPlace)
{
    Category* used = addCategory(u"Client"_qs, 15, 1);
    Category* spare = addCategory(u"Spare"_qs, 4, 2);
    Project* project = bench->insert(ModelObject::make<Project>(
        u"Site"_qs, nullptr, Stage::building, QString(), QDateTime::currentDateTimeUtc(), std::nullopt, QString()));
    project->setCategory(used);
    ASSERT_TRUE(bench->save().has_value());
    auto* section = place(new CategoriesSection(*bench));
    CategoryRow* first = row(*section, 0);

    // A category in use shows its count and cannot be deleted here.
    EXPECT_TRUE(first->findChild<QuietButton*>(u"delete"_qs)->isHidden());
    const auto labels = first->findChildren<StyledLabel*>();
    ASSERT_TRUE(std::ranges::any_of(labels, [](StyledLabel* label) {
        return label->text() == u"1"_qs && label->toolTip() == u"1 projects use this category"_qs;
    }));

    // Typing writes the name at once; Return saves it.
    QLineEdit& name = first->nameField();
    name.setFocus();
    name.selectAll();
    QTest::keyClicks(&name, u"Clients"_qs);
    EXPECT_EQ(used->name(), u"Clients"_qs);
    EXPECT_TRUE(bench->hasChanges());
    EXPECT_EQ(&first->nameField(), &name);
    QTest::keyClick(&name, Qt::Key_Return);
    EXPECT_FALSE(bench->hasChanges());

    // The repository mark writes the model and saves nothing by itself.
    first->repoMark().click();
    EXPECT_TRUE(used->linksToGitHub());
    EXPECT_TRUE(bench->hasChanges());

    // The swatch opens the picker; a hue saves and closes it.
    QTest::mouseClick(first->findChild<KitButton*>(u"swatch"_qs), Qt::LeftButton);
    QWidget* picker = first->findChild<QWidget*>(u"hue-picker"_qs);
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->findChild<KitButton*>(u"hue-5"_qs), Qt::LeftButton);
    EXPECT_EQ(used->hueIndex(), 5);
    EXPECT_FALSE(bench->hasChanges());
    EXPECT_TRUE(waitUntil([&] { return first->findChild<QWidget*>(u"hue-picker"_qs) == nullptr; }));
    render(u"categories-section"_qs);

    // Delete, where no project uses the category.
    QuietButton* remove = row(*section, 1)->findChild<QuietButton*>(u"delete"_qs);
    ASSERT_FALSE(remove->isHidden());
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(categories(), QList<Category*>{used});
    EXPECT_FALSE(bench->hasChanges());
    EXPECT_TRUE(waitUntil([&] { return section->list().rowCount() == 1; }));
    (void)spare;
}

TEST_F(CategoriesPageTest, SampleProjectsGoAfterAskingAndOwnOnesStay)
{
    auto byName = SeedData::categoriesByName(*bench);
    ASSERT_TRUE(byName.has_value());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<SeedData::ProjectSpec>& specs = SeedData::projects();
    for (const SeedData::ProjectSpec& spec : specs.first(3))
        SeedData::makeProject(*bench, nullptr, now, spec);
    // One the user pointed at a repository is theirs, whatever its name.
    Project* kept = SeedData::makeProject(*bench, nullptr, now, specs[3]);
    kept->setRemote(bench->insert(ModelObject::make<RemoteSource>(u"me"_qs, u"site"_qs, QString(), Provider::github)));
    ASSERT_TRUE(bench->save().has_value());

    QList<qsizetype> asked;
    bool answer = false;
    auto* section = place(new SampleProjectsSection(*bench, [&](QWidget*, qsizetype count) {
        asked.append(count);
        return answer;
    }));
    EXPECT_EQ(section->removeButton().title(), u"Remove 3 sample projects"_qs);
    QTest::mouseClick(&section->removeButton(), Qt::LeftButton);
    EXPECT_EQ(SeedData::demoProjects(*bench).size(), 3);

    answer = true;
    QTest::mouseClick(&section->removeButton(), Qt::LeftButton);
    EXPECT_EQ(asked, (QList<qsizetype>{3, 3}));
    EXPECT_EQ(section->text().text(), u"3 sample projects removed."_qs);
    EXPECT_TRUE(section->removeButton().isHidden());
    const QList<Project*> left = bench->fetch<Project>().value_or(QList<Project*>{});
    EXPECT_EQ(left, QList<Project*>{kept});
    EXPECT_FALSE(bench->hasChanges());
    render(u"sample-projects-removed"_qs);

    auto* again = place(new SampleProjectsSection(*bench, [](QWidget*, qsizetype) { return true; }));
    EXPECT_EQ(again->text().text(), u"None left \u2014 the board is all yours."_qs);
    EXPECT_TRUE(again->removeButton().isHidden());
}

} // namespace
