#include "git/file_browser_order.h"

#include <QCollator>
#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Names whose places differ between locales, with case, digits,
// punctuation, accents (precomposed, combining, and combining out of their
// canonical order), scripts and the stray bytes of names that are not UTF-8.
QStringList namesToOrder()
{
    // Split at "|"; the empty name is one of them.
    QStringList names =
        QString::fromUtf8(
            "Zeta.txt|alpha.txt|item10.txt|item9.txt|Item9.txt|item09.txt|\u00e5ngstr\u00f6m.txt|zebra.txt|"
            "_private|-dash|.hidden|a b|a-b|a_b|a.b|a/b|a/B|A10b2|a10b10|\u00df.txt|ss.txt|stra\u00dfe|Strasse|"
            "\u00c4rger|Arger|Z\u00fcrich|\u0131.txt|I.txt|i.txt|\u0130.txt|\u65e5\u672c.txt|\u4e2d\u6587|"
            "\U0001F600.txt|file (1).txt|file (10).txt|file(2).txt|dir/a.txt|dir-a/b.txt|dir.a|dir/sub/z.txt|"
            "e\u0301t\u00e9|\u00e9t\u00e9|ETE|\u0101|\u00f8l|\u00e6ble|zz|ch|cz|h||007|7|0.5|1e3|~tilde|#hash|"
            "@at|$dollar|q\u0323\u0302|q\u0302\u0323|r\u0302\u0323|r\u0323\u0302|\u1ead|a\u0302\u0323")
            .split(u'|');
    return names << QChar(0xDC80) + QStringLiteral("raw") << QChar(0xDCFF) + QStringLiteral("raw");
}

} // namespace

// The order a collator with case ignored and numbers by value gives, ties
// kept in their order, in every locale; names that collate alike included.
TEST(FileBrowserOrderTest, SortsAsTheLocalesCollatorDoes)
{
    const QLocale before;
    for (const QLocale& locale :
         {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Swedish, QLocale::Sweden),
          QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::Turkish, QLocale::Turkey),
          QLocale(QLocale::Danish, QLocale::Denmark), QLocale(QLocale::Czech, QLocale::CzechRepublic),
          QLocale(QLocale::Japanese, QLocale::Japan)}) {
        QLocale::setDefault(locale);
        QCollator collator;
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QStringList expected = namesToOrder();
        std::ranges::stable_sort(expected, [&](const QString& a, const QString& b) {
            return collator.sortKey(a).compare(collator.sortKey(b)) < 0;
        });

        QList<CodeFile> files;
        for (const QString& name : namesToOrder())
            files.append({name});
        FileBrowserOrder().sort(files);
        QStringList sorted;
        for (const CodeFile& file : files)
            sorted << file.path;
        EXPECT_EQ(sorted, expected) << locale.name().toStdString();
    }
    QLocale::setDefault(before);
}
