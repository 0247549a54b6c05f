#include "web/outside_links.h"

OutsideLinks::OutsideLinks(AddressOpener opener, Clock now) : m_opener(std::move(opener)), m_now(std::move(now)) {}

void OutsideLinks::open(const QUrl& url) const
{
    m_opener.open(url);
}

void OutsideLinks::openFromPage(const QUrl& url)
{
    if (AddressOpener::decide(url) == AddressOpener::Decision::refuse)
        return;
    if (m_lastQuestion && m_now() - *m_lastQuestion < pageQuiet)
        return;
    m_lastQuestion = m_now();
    m_opener.open(url);
    m_lastQuestion = m_now();
}
