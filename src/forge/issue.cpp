#include "forge/issue.h"

#include "forge/wire_reader.h"

Issue Issue::read(WireReader& reader, const QJsonObject& object)
{
    return Issue{
        .id = reader.text(object, QLatin1StringView("id")),
        .number = reader.integer(object, QLatin1StringView("number")),
        .title = reader.text(object, QLatin1StringView("title")),
        .state = reader.rawEnum<State>(object, QLatin1StringView("state")),
        .createdAt = reader.date(object, QLatin1StringView("createdAt")),
        .updatedAt = reader.date(object, QLatin1StringView("updatedAt")),
    };
}
