#include "model/gate_note.h"

#include "platform/json_writer.h"
#include "platform/uuid_text.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// Texts and integers always have a JSON text; only numbers that are not finite
// make the writer fail.
QByteArray jsonText(const QJsonValue& value)
{
    return JsonWriter::write(value).value_or(QByteArray());
}

// The integer a JSON number holds exactly, if it holds one.
std::optional<qint64> exactInteger(const QJsonValue& value)
{
    // toInteger falls back to its argument when the number is not an integer,
    // so two different fallbacks tell the cases apart.
    const qint64 number = value.toInteger(0);
    if (!value.isDouble() || number != value.toInteger(1))
        return std::nullopt;
    return number;
}

} // namespace

QString GateNote::location() const
{
    return line ? path + u':' + QString::number(*line) : path;
}

QByteArray GateNote::toJson() const
{
    QByteArray out = "{\"id\":" + jsonText(uuidText(id)) + ",\"path\":" + jsonText(path);
    if (line)
        out += ",\"line\":" + jsonText(*line);
    return out + ",\"text\":" + jsonText(text) + '}';
}

std::optional<GateNote> GateNote::fromJson(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value("id"_L1);
    const QJsonValue path = object.value("path"_L1);
    const QJsonValue text = object.value("text"_L1);
    if (!value.isObject() || !id.isString() || !path.isString() || !text.isString())
        return std::nullopt;
    const std::optional<QUuid> uuid = parseUuid(id.toString());
    if (!uuid)
        return std::nullopt;
    GateNote note{*uuid, path.toString(), std::nullopt, text.toString()};
    if (const QJsonValue line = object.value("line"_L1); !line.isUndefined() && !line.isNull()) {
        note.line = exactInteger(line);
        if (!note.line)
            return std::nullopt;
    }
    return note;
}
