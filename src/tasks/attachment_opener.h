#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// How an attached file is handed to the desktop: opened by the desktop's
// opener, or shown selected in the file manager. Attachments arrive from sync
// and from agents, so a program or a launcher entry is never opened (that
// would run it): it is only shown in the file manager.
class AttachmentOpener {
public:
    using Open = std::function<void(const QUrl&)>;
    using Show = std::function<void(const QString& path)>;
    enum class Way { open, show };

    // The desktop's opener and the file manager's "show item" call.
    AttachmentOpener();
    AttachmentOpener(Open open, Show show);

    // Whether opening the file may open it, or may only show it.
    static Way wayFor(const QString& path);
    // Opens the file when that is safe, else shows it.
    void open(const QString& path) const;
    void show(const QString& path) const;

private:
    Open m_open;
    Show m_show;
};
