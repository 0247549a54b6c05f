#include "platform/store/sql_value.h"

#include <algorithm>
#include <cstring>

SqlValue::SqlValue(const QVariant& value)
{
    if (value.isNull())
        return;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        m_class = Class::number;
        m_integer = value.toLongLong();
        break;
    case QMetaType::Double:
        m_class = Class::number;
        m_isReal = true;
        m_real = value.toDouble();
        break;
    case QMetaType::QByteArray:
        m_class = Class::blob;
        m_bytes = value.toByteArray();
        break;
    default:
        // SQLite keeps text as UTF-8 and compares its bytes, which orders code
        // points; UTF-16 code units would put some characters the other way round.
        m_class = Class::text;
        m_bytes = value.toString().toUtf8();
        break;
    }
}

int SqlValue::compare(const SqlValue& a, const SqlValue& b)
{
    if (a.m_class != b.m_class)
        return a.m_class < b.m_class ? -1 : 1;
    switch (a.m_class) {
    case Class::null:
        return 0;
    case Class::number:
        if (!a.m_isReal && !b.m_isReal)
            return a.m_integer < b.m_integer ? -1 : (a.m_integer > b.m_integer ? 1 : 0);
        else {
            const double x = a.m_isReal ? a.m_real : double(a.m_integer);
            const double y = b.m_isReal ? b.m_real : double(b.m_integer);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    case Class::text:
    case Class::blob: {
        const int order = std::memcmp(a.m_bytes.constData(), b.m_bytes.constData(),
                                      size_t(std::min(a.m_bytes.size(), b.m_bytes.size())));
        if (order != 0)
            return order < 0 ? -1 : 1;
        return a.m_bytes.size() < b.m_bytes.size() ? -1 : (a.m_bytes.size() > b.m_bytes.size() ? 1 : 0);
    }
    }
    return 0;
}
