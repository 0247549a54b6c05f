#pragma once

#include "ui/scroll_geometry.h"
#include "ui/scroll_handle.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Watches the scroll view that encloses a widget: hides its scroll bars,
// reports its geometry whenever it really changes (scrolling, resizing, content
// growing or shrinking) and lends the scroll view to a handle.
class ScrollProbe : public QObject {
    Q_OBJECT
public:
    explicit ScrollProbe(ScrollHandle* handle = nullptr, QObject* parent = nullptr);
    ~ScrollProbe() override;

    // Attaches to the nearest scroll view above `inside`; nothing happens when
    // there is none. Attaching again to the same scroll view only measures.
    void attach(QWidget* inside);
    // Stops observing; the handle keeps what it holds.
    void detach();
    // Reads the geometry and reports it when it differs from the last report.
    void measure();

    QAbstractScrollArea* scrollView() const { return m_scroll; }
    ScrollGeometry last() const { return m_last; }

Q_SIGNALS:
    void changed(const ScrollGeometry& geometry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* document() const;

    ScrollHandle* m_handle;
    QPointer<QAbstractScrollArea> m_scroll;
    QList<QMetaObject::Connection> m_observers;
    QList<QPointer<QObject>> m_filtered;
    ScrollGeometry m_last;
};
