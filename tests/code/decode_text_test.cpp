#include "code/workspace/code_workspace.h"

#include <gtest/gtest.h>

namespace {

QByteArray filled(qsizetype size, char byte = 'a')
{
    return QByteArray(size, byte);
}

QByteArray withByteAt(QByteArray bytes, qsizetype at, char byte)
{
    bytes[at] = byte;
    return bytes;
}

// Latin-1 letters with `controls` bell bytes among the first 8,000.
QByteArray latin1WithControls(qsizetype controls)
{
    QByteArray bytes = filled(8000, '\xe9');
    for (qsizetype index = 0; index < controls; ++index)
        bytes[index * 10] = '\x07';
    return bytes + "\x01\x01\x01\x01";
}

TEST(DecodeText, DecidesWhatIsTextAndInWhichEncoding)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<DecodedText> expected;
    };
    const QList<Case> cases{
        {"empty", "", DecodedText{}},
        {"UTF-8", "caf\xc3\xa9\n", DecodedText{QStringLiteral("café\n")}},
        {"exactly the limit", filled(CheckoutFiles::maximumTextSize), DecodedText{QString(4'194'304, u'a')}},
        {"one byte over the limit", filled(CheckoutFiles::maximumTextSize + 1), std::nullopt},
        {"NUL at 7,999", withByteAt(filled(9000), 7999, '\0'), std::nullopt},
        {"NUL at 8,000 is not looked at", withByteAt(filled(9000), 8000, '\0'),
         DecodedText{QString(7999, u'a') + u'a' + QChar(0) + QString(999, u'a')}},
        {"Latin-1 with letters and line breaks", "caf\xe9\tb\r\nc\n",
         DecodedText{QStringLiteral("café\tb\nc\n"), LineEndings(), TextEncoding::latin1}},
        {"Latin-1 under 1% control bytes", latin1WithControls(79),
         DecodedText{QString::fromLatin1(latin1WithControls(79)), LineEndings(), TextEncoding::latin1}},
        {"Latin-1 at 1% control bytes", latin1WithControls(80), std::nullopt},
        {"CRLF with a lone CR", "a\r\nb\rc\r\n",
         DecodedText{QStringLiteral("a\nb\rc\n"), LineEndings(QStringLiteral("\r\n"))}},
        {"mostly LF", "a\r\nb\nc\n", DecodedText{QStringLiteral("a\nb\nc\n")}},
        {"UTF-8 after a byte-order mark",
         "\xef\xbb\xbf\xef\xbb\xbf"
         "a\n",
         DecodedText{QStringLiteral("\ufeffa\n"), LineEndings(), TextEncoding::utf8WithByteOrderMark}},
        {"a byte-order mark before bytes that are not UTF-8", "\xef\xbb\xbf\xe9\n",
         DecodedText{QStringLiteral("ï»¿é\n"), LineEndings(), TextEncoding::latin1}},
        {"LF alone", "a\nb", DecodedText{QStringLiteral("a\nb")}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const std::optional<DecodedText> decoded = CheckoutFiles::decodeText(each.bytes);
        ASSERT_EQ(decoded.has_value(), each.expected.has_value());
        if (!decoded)
            continue;
        EXPECT_EQ(decoded->encoding, each.expected->encoding);
        EXPECT_EQ(decoded->lineEndings.majority(), each.expected->lineEndings.majority());
        EXPECT_EQ(decoded->text, each.expected->text);
    }
}

} // namespace
