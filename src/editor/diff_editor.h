#pragma once

#include "editor/diff_editor_style.h"
#include "editor/wrapping.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class DiffEditorProxy;
class DiffEditorView;

// The place on screen where a handle's editor shows. Given another handle it
// shows that handle's own view instead, so each file keeps its scroll
// position, selection and undo history for as long as its handle lives.
class DiffEditor : public QWidget {
    Q_OBJECT

public:
    explicit DiffEditor(QWidget* parent = nullptr);
    ~DiffEditor() override;

    // Shows the view of `proxy`, made on first need, in `style`.
    void setEditor(DiffEditorProxy& proxy, const DiffEditorStyle& style, Wrapping wrapping);
    DiffEditorView* view() const;
    // How the links of every shown view's hover notes open.
    void setOpenLink(std::function<void(const QUrl&)> open);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void release();

    QPointer<DiffEditorView> m_view;
    std::function<void(const QUrl&)> m_openLink;
};
