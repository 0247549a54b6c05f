#include "editor/diff_editor.h"

#include "editor/diff_editor_view.h"

DiffEditor::DiffEditor(QWidget* parent) : QWidget(parent) {}

// The views belong to their handles, never to this place.
DiffEditor::~DiffEditor()
{
    release();
}

// Out of line, so a file that only holds the slot needs not know the view.
DiffEditorView* DiffEditor::view() const
{
    return m_view;
}

void DiffEditor::release()
{
    if (m_view && m_view->parentWidget() == this) {
        m_view->hide();
        m_view->setParent(nullptr);
    }
}

void DiffEditor::setEditor(DiffEditorProxy& proxy, const DiffEditorStyle& style, Wrapping wrapping)
{
    DiffEditorView& view = DiffEditorView::make(proxy, style, wrapping);
    if (m_view != &view) {
        release();
        m_view = &view;
        view.setParent(this);
        view.setGeometry(rect());
        view.show();
    }
    view.setStyle(style);
    view.setWraps(wrapping == Wrapping::on);
    if (m_openLink)
        view.setOpenLink(m_openLink);
}

void DiffEditor::setOpenLink(std::function<void(const QUrl&)> open)
{
    m_openLink = std::move(open);
    if (m_view)
        m_view->setOpenLink(m_openLink);
}

void DiffEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_view)
        m_view->setGeometry(rect());
}

#include "moc_diff_editor.cpp"
