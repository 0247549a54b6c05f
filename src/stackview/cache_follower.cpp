/*
 * Puts off the rebuild with a zero timer, so changes that arrive while one is queued add nothing.
 */
#include "stackview/cache_follower.h"

#include "platform/store/model_context.h"

#include <QTimer>

CacheFollower::CacheFollower(ModelContext& context, std::function<void()> rebuild, QObject* parent)
    : QObject(parent), m_rebuild(std::move(rebuild))
{
    connect(&context, &ModelContext::changed, this, [this] {
        if (std::exchange(m_queued, true))
            return;
        QTimer::singleShot(0, this, [this] {
            // Cleared before the rebuild, so a change made during it queues another.
            m_queued = false;
            m_rebuild();
        });
    });
}

#include "moc_cache_follower.cpp"
