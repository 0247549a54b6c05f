#include "model/provider.h"

QString changeNumberText(Provider provider, qint64 number)
{
    QChar mark;
    switch (provider) {
    case Provider::github:
        mark = u'#';
        break;
    case Provider::gitlab:
        mark = u'!';
        break;
    }
    return mark + QString::number(number);
}
