/*
 * Single-quotes values for shell text: it's becomes 'it'\''s', one literal word.
 */
#include "agents/shell_quote.h"

QString ShellQuote::escaped(const QString& value)
{
    QString text = value;
    return text.replace(u'\'', QStringLiteral("'\\''"));
}

QString ShellQuote::quoted(const QString& value)
{
    return u'\'' + escaped(value) + u'\'';
}
