#include "account/frame_decoder.h"

#include "platform/background_work.h"

#include <QPointer>
#include <QQueue>

#include <mutex>
#include <utility>

// What the owner's thread hands to the pool; one job at a time drains it.
struct FrameDecoder::Queue {
    const QList<QList<QByteArray>> unread;
    std::mutex lock;
    // Each message with the drops counted when it came.
    QQueue<std::pair<quint64, QString>> texts;
    bool isDraining = false;
};

FrameDecoder::FrameDecoder(QList<QList<QByteArray>> unread, QObject* parent)
    : QObject(parent), m_queue(std::make_shared<Queue>(std::move(unread)))
{
    m_thread.setMaxThreadCount(1);
}

FrameDecoder::~FrameDecoder()
{
    drop();
}

void FrameDecoder::decode(QString text)
{
    {
        std::lock_guard guard(m_queue->lock);
        m_queue->texts.enqueue({m_generation, std::move(text)});
        if (std::exchange(m_queue->isDraining, true))
            return;
    }
    m_thread.start([queue = m_queue, owner = QPointer(this)] {
        for (;;) {
            QList<std::pair<quint64, QString>> taken;
            {
                std::lock_guard guard(queue->lock);
                while (!queue->texts.isEmpty() && taken.size() < batch)
                    taken.append(queue->texts.dequeue());
                if (taken.isEmpty()) {
                    queue->isDraining = false;
                    return;
                }
            }
            // A drop empties the queue, so the messages taken together came
            // between the same two drops.
            const quint64 generation = taken.first().first;
            QList<PhoenixFrame> frames;
            frames.reserve(taken.size());
            for (const auto& entry : std::as_const(taken))
                if (std::optional<PhoenixFrame> frame = PhoenixFrame::decode(entry.second.toUtf8(), queue->unread))
                    frames.append(*std::move(frame));
            reportToOwner(owner,
                          [owner, generation, frames = std::move(frames)] { owner->handBack(generation, frames); });
        }
    });
}

void FrameDecoder::drop()
{
    ++m_generation;
    std::lock_guard guard(m_queue->lock);
    m_queue->texts.clear();
}

void FrameDecoder::handBack(quint64 generation, const QList<PhoenixFrame>& frames)
{
    if (generation == m_generation && !frames.isEmpty())
        Q_EMIT decoded(frames);
}

#include "moc_frame_decoder.cpp"
