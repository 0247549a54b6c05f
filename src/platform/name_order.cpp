/*
 * Orders names through an ICU collator set up once in the constructor, either by comparing two
 * names directly or by making sort keys. When ICU gives no usable collator, both ways fall back to
 * comparing UTF-16 units without regard to case.
 */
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
        // Secondary strength ignores case but still tells accents apart: "Resume" equals "resume",
        // "résumé" does not.
        m_collator->setStrength(icu::Collator::SECONDARY);
        m_collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
    // Also catches a failed numeric setting: a half-configured collator is dropped, not used.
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

QByteArray NameOrder::key(const QString& name) const
{
    if (!m_collator) {
        // UTF-16 units, high byte first, order as the units do.
        QByteArray units;
        for (const QChar unit : name.toCaseFolded())
            units.append(char(unit.unicode() >> 8)).append(char(unit.unicode() & 0xFF));
        return units;
    }
    const icu::UnicodeString text = toIcu(name);
    QByteArray key(64, Qt::Uninitialized);
    // ICU returns the full length needed even if the buffer is too short: a key of 90 bytes does
    // not fit the first 64, so the buffer grows and the key is made again.
    int32_t length = m_collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    if (length > key.size()) {
        key.resize(length);
        length = m_collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    }
    // The key ends in a NUL that takes no part in the order.
    key.resize(std::max(length - 1, 0));
    return key;
}
