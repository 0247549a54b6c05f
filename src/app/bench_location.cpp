#include "app/bench_location.h"

QString BenchLocation::title() const
{
    if (gateProject)
        return QStringLiteral("change");
    if (changes)
        return QStringLiteral("changes");
    if (project)
        return QStringLiteral("project");
    switch (section) {
    case BenchSection::planning:
        return rawText(view);
    case BenchSection::code:
        return QStringLiteral("code");
    case BenchSection::dashboard:
        return QStringLiteral("stack");
    }
    return {};
}
