#include "terminal/shell_word.h"

QString ShellWord::escaped(QStringView value)
{
    return value.toString().replace(u'\'', QStringLiteral("'\\''"));
}

QString ShellWord::quoted(QStringView value)
{
    return u'\'' + escaped(value) + u'\'';
}
