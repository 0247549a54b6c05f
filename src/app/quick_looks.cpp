#include "app/quick_looks.h"

#include "app/set_announced.h"

void QuickLooks::setPeekProjectID(std::optional<QUuid> id)
{
    setAnnounced(*this, m_peekProjectID, id, &QuickLooks::peekProjectIDChanged);
}

void QuickLooks::setStackPeekProjectID(std::optional<QUuid> id)
{
    setAnnounced(*this, m_stackPeekProjectID, id, &QuickLooks::stackPeekProjectIDChanged);
}

void QuickLooks::setWebPage(std::optional<QUrl> page)
{
    setAnnounced(*this, m_webPage, std::move(page), &QuickLooks::webPageChanged);
}

void QuickLooks::close()
{
    setPeekProjectID(std::nullopt);
    setStackPeekProjectID(std::nullopt);
    setWebPage(std::nullopt);
}

#include "moc_quick_looks.cpp"
