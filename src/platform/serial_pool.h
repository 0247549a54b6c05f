#pragma once

#include <QThreadPool>

// A pool of one thread of its own: what is started on it runs in the order it
// was asked. One kept until the process ends makes the end wait for what it
// was asked until then.
class SerialPool : public QThreadPool {
public:
    SerialPool() { setMaxThreadCount(1); }
};
