#pragma once

#include <QObject>

// What the application's editor commands act on: the document behind the
// editor of a window. Save runs only while `canSave` holds; Wrap Lines shows
// and sets `wraps`.
class EditorCommandTarget : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool canSave() const = 0;
    virtual bool wraps() const = 0;
    virtual void setWraps(bool wraps) = 0;
    // True when nothing unsaved is left.
    virtual bool save() = 0;

Q_SIGNALS:
    // `canSave` or `wraps` may have changed, so the menus look again.
    void commandStateChanged();
};
