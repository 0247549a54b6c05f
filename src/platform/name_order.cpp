#include "platform/name_order.h"

#include "platform/icu_bridge.h"

#include <QLocale>

#include <unicode/coll.h>

NameOrder::NameOrder()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(QLocale::system().collation().name().toLatin1().constData());
    m_collator.reset(icu::Collator::createInstance(locale, status));
    if (U_SUCCESS(status)) {
        m_collator->setStrength(icu::Collator::SECONDARY);
        m_collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
    if (U_FAILURE(status))
        m_collator.reset();
}

NameOrder::~NameOrder() = default;

bool NameOrder::operator()(const QString& a, const QString& b) const
{
    if (!m_collator)
        return a.compare(b, Qt::CaseInsensitive) < 0;
    UErrorCode status = U_ZERO_ERROR;
    return m_collator->compare(toIcu(a), toIcu(b), status) == UCOL_LESS;
}
