#pragma once

#include <QObject>

#include <functional>

class ModelContext;

// Makes a stack view again once after the model context changed, however many
// changes one turn of the event loop brought: a read of the account replaces
// many rows at once.
class CacheFollower : public QObject {
    Q_OBJECT
public:
    CacheFollower(ModelContext& context, std::function<void()> rebuild, QObject* parent);

private:
    std::function<void()> m_rebuild;
    bool m_queued = false;
};
