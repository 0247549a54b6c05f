/*
 * Checks that a path's bytes survive being turned into text and back, and that the form meant for
 * display spells out each byte that isn't valid UTF-8.
 */
#include "code/workspace/file_path.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

TEST(FilePath, NamesTurnIntoTextAndBackIntoTheSameBytes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString shown;
    };
    // In the cut sequence, C3 announces a second byte but a slash follows, so only C3 is escaped
    // and the slash still separates folders.
    const QList<Case> cases{
        {"plain", "src/main.c", QStringLiteral("src/main.c")},
        {"UTF-8", "caf\xc3\xa9/\xf0\x90\x82\x80.txt", QStringLiteral("café/\U00010080.txt")},
        {"stray byte", "bad\xff.txt", QStringLiteral("bad\\xff.txt")},
        {"cut sequence", "a\xc3/b", QStringLiteral("a\\xc3/b")},
        {"overlong slash", "a\xc0\xaf", QStringLiteral("a\\xc0\\xaf")},
        {"encoded surrogate", "\xed\xa0\x80", QStringLiteral("\\xed\\xa0\\x80")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QString text = FilePath::text(each.bytes);
        EXPECT_EQ(FilePath::bytes(text), each.bytes);
        EXPECT_EQ(FilePath::shown(text), each.shown);
    }
}

} // namespace
