#pragma once

#include "text/syntax.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <array>
#include <string>

// Tokens written out as "[text]kind", space-separated, in UTF-8, so a table
// row reads like the source it describes and a failure shows which stretch
// went wrong.
inline std::string renderTokens(QStringView text, const QList<Syntax::Token>& tokens)
{
    static constexpr std::array<const char*, allSyntaxKinds.size()> names = {
        "keyword", "string", "comment", "number", "type", "function", "property", "constant", "tag",
    };
    QStringList parts;
    for (const Syntax::Token& token : tokens) {
        parts.append(u'[' + text.sliced(token.range.location, token.range.length).toString() + u']' +
                     QLatin1StringView(names.at(size_t(token.kind))));
    }
    return parts.join(u' ').toStdString();
}

// Tokens are non-empty, inside the text, ascending and never overlapping.
inline void expectOrderedWithin(QStringView text, const QList<Syntax::Token>& tokens)
{
    qint64 previousEnd = 0;
    for (const Syntax::Token& token : tokens) {
        EXPECT_GT(token.range.length, 0);
        EXPECT_GE(token.range.location, previousEnd);
        EXPECT_LE(token.range.end(), text.size());
        previousEnd = token.range.end();
    }
}
