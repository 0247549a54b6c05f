#include "code/workspace/line_endings.h"

#include <QList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A file's text read, edited and written back: a line still there keeps the
// break it was read with, a new one takes the break most lines had.
TEST(LineEndings, WritingBackGivesEachLineItsBreakAsRead)
{
    struct Case {
        const char* name;
        QString read;
        QString edited;
        QString written;
    };
    const QList<Case> cases{
        {"line feeds", u"a\nb\n"_s, u"a\nc\nb\n"_s, u"a\nc\nb\n"_s},
        {"pairs", u"a\r\nb\r\n"_s, u"a\nc\nb"_s, u"a\r\nc\r\nb"_s},
        {"a lone carriage return is text", u"a\rb\r\n"_s, u"a\rb\nc\n"_s, u"a\rb\r\nc\r\n"_s},
        {"mixed, unchanged", u"a\r\nb\nc\r\n"_s, u"a\nb\nc\n"_s, u"a\r\nb\nc\r\n"_s},
        {"mixed, a line added takes the most lines' break", u"a\r\nb\nc\r\n"_s, u"a\nb\nnew\nc\n"_s,
         u"a\r\nb\nnew\r\nc\r\n"_s},
        {"mixed, a line changed keeps its break", u"a\r\nb\nc\r\n"_s, u"a\nB\nc\n"_s, u"a\r\nB\nc\r\n"_s},
        {"mixed, lines removed", u"a\r\nb\nc\r\nd\n"_s, u"b\nd\n"_s, u"b\nd\n"_s},
        {"mixed, a tie takes the line feed", u"a\r\nb\n"_s, u"a\nb\nc\n"_s, u"a\r\nb\nc\n"_s},
        {"mixed, the last line gets a break", u"a\nb\nc\r\nd"_s, u"a\nb\nc\nd\ne"_s, u"a\nb\nc\r\nd\ne"_s},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const LineEndings::Text read = LineEndings::read(each.read);
        const LineEndings::Text written = read.endings.write(each.edited);
        EXPECT_EQ(written.text, each.written);
        // Written again unchanged, the text keeps the breaks it was written with.
        EXPECT_EQ(written.endings.write(each.edited).text, each.written);
        EXPECT_EQ(LineEndings::read(each.written).text, each.edited);
    }
}

} // namespace
