#include "model/text_map.h"
#include "platform/store/store_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Texts whose JSON takes every kind of escape, or none.
const QStringList texts = {u""_s,
                           u"plain"_s,
                           u"say \"hi\" \\ back/slash"_s,
                           u"tab\tnew\nline\rfeed\fbell\b"_s,
                           QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f),
                           u"caf\u00e9 \u65e5\u672c \U0001F600"_s};

// Lists and maps are written as the compact documents they were always stored
// as, so rows saved before and after read and compare alike.
TEST(StoredTextsTest, ListsAndMapsKeepTheBytesOfACompactDocument)
{
    for (const QStringList& list : {QStringList(), QStringList{texts.first()}, texts}) {
        const QVariant stored = StoreValue<QStringList>::write(list);
        EXPECT_EQ(stored.toString().toUtf8(),
                  QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact));
        EXPECT_EQ(StoreValue<QStringList>::read(stored), list);
    }
    TextMap map;
    for (qsizetype i = 0; i < texts.size(); ++i)
        map.insert(texts[i], texts[texts.size() - 1 - i]);
    map.insert(u"B"_s, u"upper before lower"_s);
    for (const TextMap& each : {TextMap(), map}) {
        QJsonObject object;
        for (auto entry = each.cbegin(); entry != each.cend(); ++entry)
            object.insert(entry.key(), entry.value());
        const QVariant stored = StoreValue<TextMap>::write(each);
        EXPECT_EQ(stored.toByteArray(), QJsonDocument(object).toJson(QJsonDocument::Compact));
        EXPECT_EQ(StoreValue<TextMap>::read(stored), each);
    }
}

} // namespace
