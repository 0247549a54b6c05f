#include "terminal/shell_word.h"

QString ShellWord::quoted(QStringView value)
{
    QString text = QStringLiteral("'");
    for (const QChar character : value) {
        if (character == u'\'')
            text += QStringLiteral("'\\''");
        else
            text += character;
    }
    return text + u'\'';
}
