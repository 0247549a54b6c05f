#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>

class BenchDrag;

// Ends a drag that finished outside every drop target: it looks at the mouse
// buttons while one is held and, once none is, calls its end routine with the
// window's drag state, at most once. A cancelled watch, or one whose drag
// state is gone, ends without calling anything.
class DragWatch : public QObject {
    Q_OBJECT

public:
    // The first look comes on the next turn of the event loop, after the caller
    // has stored the watch.
    DragWatch(BenchDrag& drag, std::function<void(BenchDrag&)> end, std::chrono::milliseconds interval);

    void cancel();

private:
    void check();

    QPointer<BenchDrag> m_drag;
    std::function<void(BenchDrag&)> m_end;
    std::chrono::milliseconds m_interval;
    QTimer m_timer;
};
