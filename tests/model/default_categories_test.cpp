#include "bench_fixture.h"

#include "model/category.h"
#include "model/default_categories.h"
#include "model/project.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Which copies of a default category go: every computer, seeing the same
// copies, must choose the same, and no project may lose its category.
TEST(DefaultCategoryCopies, GoOnlyUnusedAndUnchangedAndTheSameOnEveryComputer)
{
    const QUuid account = QUuid::createUuid();
    const QUuid own = SeedData::defaultCategoryID(account, u"Sculpture"_s);
    const QUuid low(u"{00000000-0000-4000-8000-000000000001}"_s), high(u"{ffffffff-0000-4000-8000-000000000001}"_s);
    struct Copy {
        QUuid id;
        int hue = 0;
        bool holdsProject = false;
    };
    struct Case {
        const char* name;
        QList<Copy> copies;
        QSet<QUuid> going;
    };
    const Case cases[] = {
        {"the id the default takes in the account stays", {{high}, {own}, {low}}, {high, low}},
        {"else the least id", {{high}, {low}}, {high}},
        {"copies that hold projects stay", {{own}, {low, 0, true}, {high, 0, true}}, {own}},
        {"a copy of another hue is the user's", {{low}, {high, 4}}, {}},
        {"one copy is no copy", {{high}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto context = openBench();
        for (const Copy& copy : c.copies) {
            auto* category =
                context->insert(ModelObject::make<Category>(u"Sculpture"_s, copy.hue, 0, Category::GitHubLinks::no));
            category->setId(copy.id);
            if (copy.holdsProject)
                context->insert(ModelObject::make<Project>(u"Torso"_s, category, Stage::idea, QString(), at(1),
                                                           std::nullopt, QString()));
        }
        ASSERT_TRUE(context->save());
        QSet<QUuid> going;
        for (const Category* category : SeedData::redundantDefaultCopies(*context, account))
            going.insert(category->id());
        EXPECT_EQ(going, c.going);
    }
}

} // namespace
