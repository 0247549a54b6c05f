#include "platform/name_order.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Sorting by keys gives the order the comparison gives: case ignored, digits
// by value, accents after the plain letter.
TEST(NameOrderKeys, SortAsTheNamesCompare)
{
    const NameOrder order;
    const QStringList names{u"file10"_s, u"File2"_s, u"file1"_s, u"éclair"_s,        u"eclair"_s, u"Zeta"_s, u"alpha"_s,
                            u"_init"_s,  u"a b"_s,   u""_s,      u"\U0001F600.md"_s, u"v1.10"_s,  u"v1.9"_s};
    QStringList byCompare = names;
    std::ranges::stable_sort(byCompare, [&](const QString& a, const QString& b) { return order(a, b); });
    QStringList byKey = names;
    std::ranges::stable_sort(byKey, {}, [&](const QString& name) { return order.key(name); });
    EXPECT_EQ(byKey.join(u" | "_s).toStdString(), byCompare.join(u" | "_s).toStdString());
    EXPECT_LT(order.key(u"file2"_s), order.key(u"File10"_s));
    EXPECT_EQ(order.key(u"README"_s), order.key(u"readme"_s));
}

} // namespace
