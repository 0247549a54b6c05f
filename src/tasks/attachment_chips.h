#pragma once

#include "model/task_attachments.h"
#include "tasks/attachment_opener.h"
#include "ui/kit_widget.h"

class FlowRow;

// A task's attached files as a wrapping row of chips, one per file, then the
// paper-clip button that attaches more. A chip opens its file, shows it in the
// file manager or asks for its removal; the button and files dropped on the
// owner ask for additions. The chips store nothing: they show the list they
// are given and report what the user wants.
class AttachmentChips : public KitWidget {
    Q_OBJECT
public:
    // `opener` hands files to the desktop; the desktop's own unless a test
    // keeps what it is handed.
    explicit AttachmentChips(AttachmentOpener opener = {}, QWidget* parent = nullptr);

    void setFiles(const QList<TaskAttachments::File>& files);
    QList<TaskAttachments::File> files() const { return m_files; }

    // Runs the open dialog and reports the files chosen, once, unless cancelled.
    void attach();
    // A chip's name button and menu: open (or only show) the file.
    void open(const TaskAttachments::File& file) const;
    void reveal(const TaskAttachments::File& file) const;
    QWidget* chip(qsizetype index) const { return m_chips.value(index); }
    QWidget* attachButton() const { return m_attach; }
    // The chip's context menu: Open, Show in File Manager, Remove.
    QMenu* makeMenu(const TaskAttachments::File& file, QWidget* parent);

    // The file's name, size and, for a file not here or a large one, why.
    static QString tooltip(const TaskAttachments::File& file);

    static constexpr qint64 keptLocalBytes = 50LL * 1024 * 1024;

Q_SIGNALS:
    void added(const QStringList& paths);
    void removed(const TaskAttachments::File& file);

private:
    FlowRow* m_flow = nullptr;
    QList<TaskAttachments::File> m_files;
    QList<QWidget*> m_chips;
    QWidget* m_attach = nullptr;
    AttachmentOpener m_opener;
};
