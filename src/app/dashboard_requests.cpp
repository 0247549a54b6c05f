/*
 * Passes requests between tabs through two optional fields, each set through setAnnounced with a
 * signal of its own; std::nullopt withdraws a request.
 */
#include "app/dashboard_requests.h"

#include "app/set_announced.h"

void DashboardRequests::setProjectFocus(std::optional<ProjectFocus> focus)
{
    setAnnounced(*this, m_projectFocus, std::move(focus), &DashboardRequests::projectFocusChanged);
}

void DashboardRequests::setProjectCardRequest(std::optional<QString> name)
{
    setAnnounced(*this, m_projectCardRequest, std::move(name), &DashboardRequests::projectCardRequestChanged);
}

#include "moc_dashboard_requests.cpp"
