#include "model/cache_schema.h"
#include "model/tavrin_service.h"
#include "platform/store/model_context.h"
#include "status/watched_services.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(WatchedServices, TheCachedRowsInTheirPlaceWithoutTheDeleted)
{
    auto opened = ModelContext::open({StoreConfiguration{u"tavrin"_s, QString(), cacheSchema()}});
    ASSERT_TRUE(opened.has_value());
    ModelContext& caches = **opened;
    const auto row = [&caches](const QString& serviceID, qint64 sortOrder) {
        auto made = ModelObject::make<TavrinService>(QUuid::createUuid(), serviceID);
        made->setSortOrder(sortOrder);
        return caches.insert(made);
    };
    row(u"stripe"_s, 2);
    TavrinService* github = row(u"github"_s, 0);
    github->setLastAlertedIndicator(u"major"_s);
    caches.remove(row(u"npm"_s, 1));
    row(u"slack"_s, 1);
    ASSERT_TRUE(caches.save());

    QStringList ids;
    for (const ServiceSnapshot& snapshot : watchedServices(caches))
        ids.append(snapshot.serviceID);
    EXPECT_EQ(ids, (QStringList{u"github"_s, u"slack"_s, u"stripe"_s}));
    EXPECT_EQ(watchedServices(caches).front(), ServiceSnapshot(*github));
}

} // namespace
