#pragma once

#include "code/workspace/code_document.h"
#include "code/workspace/diff_editor_proxy.h"

#include <QObject>
#include <QTimer>

// One open tab of a code workspace: its file's text state and its editor.
// The setters tell observers only when the value changes.
class OpenFile : public QObject {
    Q_OBJECT

public:
    OpenFile(CodeDocument document, bool isPreview, QObject* parent = nullptr);

    const QString& path() const { return m_document.path; }
    const CodeDocument& document() const { return m_document; }
    void setDocument(const CodeDocument& document);
    bool isPreview() const { return m_isPreview; }
    void setPreview(bool isPreview);
    DiffEditorProxy& editor() { return m_editor; }
    const DiffEditorProxy& editor() const { return m_editor; }

    // The editor's text equals the disk text (or the disk text with "\r\n"
    // made "\n") and no outside change is pending.
    bool matchesDisk() const;
    // Records that the file changed on disk under the document: a new record
    // in `asking`, or a newer change (`id` differs from the latest) restarting
    // the quiet time of one still being decided.
    void noteOutsideChange(const std::optional<ObjectID>& id, const QDateTime& now);

    // The pending draft write, started again by every edit.
    QTimer& draftTimer() { return m_draftTimer; }

Q_SIGNALS:
    void changed();

private:
    CodeDocument m_document;
    bool m_isPreview = false;
    DiffEditorProxy m_editor;
    QTimer m_draftTimer;
};
