#include "app/prepare_bench.h"

#include "model/bench_actions.h"
#include "model/bench_save.h"
#include "model/demo_bench.h"
#include "model/planned_day.h"
#include "model/task_attachments.h"
#include "platform/calendar.h"
#include "platform/defaults.h"
#include "platform/defaults_keys.h"
#include "platform/log.h"

QList<std::function<void()>> prepareBenchSteps(ModelContext& context, Defaults& defaults, StartupHost host,
                                               StoreContainer::Origin origin)
{
    if (host == StartupHost::testHost)
        return {};

    QList<std::function<void()>> steps{
        [&context, &defaults] {
            const QDateTime seedTime = QDateTime::currentDateTimeUtc();
            auto categories = SeedData::categoriesByName(
                context, StoreContainer::syncedAccount(defaults) ? SeedData::MakeDefaults::no : SeedData::MakeDefaults::yes);
            if (!categories)
                qCCritical(lcStore, "Could not read the categories: %s", qPrintable(categories.error().message()));
            else if (auto seeded = SeedData::seedIfNeeded(context, defaults, *categories, seedTime); !seeded)
                qCCritical(lcStore, "Could not seed the demo bench: %s", qPrintable(seeded.error().message()));
        },
        // Every launch saves, also with nothing to save, so the store-health
        // record starts from what the store really does.
        [&context] { (void)saveBench(context); },
        [&context] { BenchActions::foldBacklog(context); },
        [&context, &defaults] {
            if (!defaults.boolValue(DefaultsKeys::didCarryPlannedDays)
                     .value_or(DefaultsKeys::didCarryPlannedDaysAbsent)) {
                PlannedDay::carryPlannedDays(context, Calendar::current());
                defaults.setBool(DefaultsKeys::didCarryPlannedDays, true);
            }
        },
    };
    if (origin == StoreContainer::Origin::kept)
        steps.append([&context] { TaskAttachments::clearOrphans(context, TaskAttachments::root()); });
    return steps;
}

void prepareBench(ModelContext& context, Defaults& defaults, StartupHost host, StoreContainer::Origin origin)
{
    for (const std::function<void()>& step : prepareBenchSteps(context, defaults, host, origin))
        step();
}
