#include "app/bench_query.h"

#include "app/set_announced.h"

void BenchQuery::setBenchQuery(std::optional<QString> query)
{
    setAnnounced(*this, m_benchQuery, std::move(query), &BenchQuery::benchQueryChanged);
}

void BenchQuery::openSearch()
{
    if (!m_benchQuery)
        setBenchQuery(QString());
    // Always announced, so an open bar takes the focus again.
    ++m_benchSearchFocus;
    Q_EMIT benchSearchFocusChanged();
}

#include "moc_bench_query.cpp"
