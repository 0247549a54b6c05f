/*
 * Holds a column of rows that is as tall as its content up to a limit, and scrolls beyond that. An
 * event filter serves two ends: it refits the height when the content asks for layout, and lets
 * the Down key lead from a text field into the rows.
 */
#include "stackview/sheet_list.h"

#include "ui/look_scope.h"

#include <QEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

SheetList::SheetList(double maximumHeight, QWidget* parent)
    : QuietScroll(parent), m_maximumHeight(maximumHeight), m_content(new QWidget), m_rows(new QVBoxLayout(m_content))
{
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    setContent(m_content);
    setThumbWidth(2.4);
    // Tab goes through the rows, not the list around them.
    setFocusPolicy(Qt::NoFocus);
    m_content->installEventFilter(this);
}

void SheetList::setRows(const QList<QWidget*>& rows)
{
    // The layout item does not own its widget, so both are deleted. This happens at once: pointers
    // taken earlier from rows() are dead afterwards, and the new list must hold fresh widgets.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Shown at once, so Tab can reach them before the layout shows them.
    for (QWidget* row : rows) {
        m_rows->addWidget(row);
        row->show();
    }
    fitHeight();
}

QList<QWidget*> SheetList::rows() const
{
    QList<QWidget*> found;
    for (int i = 0; i < m_rows->count(); ++i)
        found.append(m_rows->itemAt(i)->widget());
    return found;
}

void SheetList::continueFrom(QWidget& field)
{
    // One field at a time: after a later call, Down in the earlier field is no longer caught.
    m_field = &field;
    field.installEventFilter(this);
}

bool SheetList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down) {
        const QList<QWidget*> shown = rows();
        if (!shown.isEmpty() && isVisible()) {
            shown.first()->setFocus(Qt::TabFocusReason);
            // Swallowed here, so the field does not act on the key as well. With no rows, or the
            // list hidden, the field keeps it.
            return true;
        }
    }
    // Rows that wrap or change their text change the list's height.
    if (watched == m_content && event->type() == QEvent::LayoutRequest)
        fitHeight();
    return QuietScroll::eventFilter(watched, event);
}

void SheetList::fitHeight()
{
    const double scale = LookScope::of(this).textScale;
    // The limit grows with the text: at scale 1.5 a maximum of 300 becomes 450, so content of 200
    // stays 200 and content of 600 stops at 450.
    setFixedHeight(std::min(m_content->sizeHint().height(), int(m_maximumHeight * scale)));
}

#include "moc_sheet_list.cpp"
