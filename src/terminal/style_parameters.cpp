#include "terminal/style_parameters.h"

#include <QList>

#include <algorithm>

namespace {

constexpr int styleForeground = 38;
constexpr int styleBackground = 48;
constexpr int styleUnderlineColour = 58;
constexpr int styleTrueColour = 2;
constexpr int stylePaletteColour = 5;

// One attribute, with the parameters that go with it, and how many
// parameters and parts it was written with.
struct StyleGroup {
    QList<QByteArray> parameters;
    bool kept = true;
    int written = 1;
};

bool styleIsColour(int value)
{
    return value == styleForeground || value == styleBackground || value == styleUnderlineColour;
}

// A colour written with colons: its kind and parts, read as T.416 writes
// them, the colour space of a true colour given or left empty.
StyleGroup styleColonColour(const QList<QByteArray>& parts)
{
    const int kind = parts.size() > 1 ? parts[1].toInt() : -1;
    StyleGroup group{.parameters = {parts[0], parts.size() > 1 ? parts[1] : QByteArray()}};
    if (kind == styleTrueColour) {
        const qsizetype first = parts.size() >= 6 ? 3 : 2;
        for (qsizetype at = first; at < first + 3; ++at)
            group.parameters.append(at < parts.size() ? parts[at] : QByteArray());
    } else if (kind == stylePaletteColour) {
        group.parameters.append(parts.size() > 2 ? parts[2] : QByteArray());
    } else {
        group.parameters = {parts[0]};
    }
    return group;
}

QList<StyleGroup> styleGroups(QByteArrayView parameters)
{
    const QList<QByteArray> list = parameters.toByteArray().split(';');
    QList<StyleGroup> groups;
    for (qsizetype at = 0; at < list.size();) {
        const QByteArray& parameter = list[at];
        const int value = parameter.split(':').front().toInt();
        StyleGroup group;
        if (parameter.contains(':')) {
            group = styleIsColour(value) ? styleColonColour(parameter.split(':')) : StyleGroup{.parameters = {parameter}};
            group.written = int(parameter.count(':')) + 1;
            ++at;
        } else {
            qsizetype length = 1;
            if (styleIsColour(value) && at + 1 < list.size()) {
                const int kind = list[at + 1].toInt();
                length = kind == styleTrueColour ? 5 : kind == stylePaletteColour ? 3 : 1;
            }
            length = std::min(length, list.size() - at);
            group.parameters = list.mid(at, length);
            group.written = int(length);
            at += length;
        }
        group.kept = value != styleUnderlineColour;
        groups.append(group);
    }
    return groups;
}

} // namespace

namespace StyleParameters {

QByteArray forEngine(QByteArrayView parameters, int most, int kept)
{
    QByteArray result;
    QList<QByteArray> list;
    int used = 0;
    int read = 0;
    const auto end = [&] {
        if (!result.isEmpty())
            result += "\x1b[";
        result += list.join(';') + 'm';
        list.clear();
        used = 0;
    };
    for (const StyleGroup& group : styleGroups(parameters)) {
        // A parameter with parts of its own counts them all; one with more
        // parts than the engine holds is left out.
        int count = 0;
        for (const QByteArray& parameter : group.parameters)
            count += int(parameter.count(':')) + 1;
        read += group.written;
        if (read > kept)
            break;
        if (!group.kept || count > most)
            continue;
        if (!list.isEmpty() && used + count > most)
            end();
        list += group.parameters;
        used += count;
    }
    if (!list.isEmpty())
        end();
    // With nothing kept, the sequence begun is cancelled: ended empty, it
    // would reset the pen.
    return result.isEmpty() ? QByteArray("\x18") : result;
}

} // namespace StyleParameters
