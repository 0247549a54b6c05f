#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>

// One entry of a release summary: a one-line title, perhaps a longer
// explanation and the code identifiers it concerns.
struct BriefingItem {
    QString title;
    std::optional<QString> detail;
    std::optional<QStringList> symbols;

    friend bool operator==(const BriefingItem&, const BriefingItem&) = default;
};

// Absent and empty hash apart, as they compare apart.
inline size_t qHash(const BriefingItem& item, size_t seed = 0)
{
    return qHashMulti(seed, item.title, item.detail.has_value(), item.detail.value_or(QString()),
                      item.symbols.has_value(), item.symbols.value_or(QStringList()));
}
