/*
 * Builds a modal around a DeletionList and keeps it in step with that list. The constructor takes
 * the frame's widgets, adds a scrolling row column and an empty note, and wires the buttons.
 * Clicks on a row or on the delete button go to the list alone; the view changes when the list
 * emits changed and showState reads its state again. The constructor calls showState once itself,
 * so the first view needs no signal.
 */
#include "codeview/delete_dialog.h"

#include "code/workspace/deletion_list.h"
#include "codeview/deletable_row.h"
#include "ui/accent_button.h"
#include "ui/modal_frame.h"
#include "ui/note_box.h"
#include "ui/quiet_button.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int deleteListHeight = 280;
constexpr int deleteStatusLines = 3;

} // namespace

DeleteDialog::DeleteDialog(const QString& title, DeletionList* list, std::function<void()> close, QWidget* parent)
    : ModalShell(title, modalWidth, close, parent), m_list(list)
{
    // As a QObject child, the list is deleted with the dialog, so the raw m_list pointer stays
    // valid for the row and button connections.
    m_list->setParent(this);
    const DeletionList::Texts texts = m_list->texts();
    const ModalFrame frame = ModalFrame::build(*this, texts.heading, texts.explanation, QStringLiteral("Delete"),
                                               QStringLiteral("Done"), deleteStatusLines);

    m_scroll = new QuietScroll;
    m_scroll->setObjectName(QStringLiteral("deleteList"));
    m_scroll->setThumbWidth(2.4);
    m_scroll->setFixedHeight(deleteListHeight);
    auto* rows = new QWidget;
    m_rowColumn = new QVBoxLayout(rows);
    m_rowColumn->setContentsMargins(0, 0, 0, 0);
    m_rowColumn->setSpacing(6);
    // The stretch stays the last item and takes the spare height, which keeps a few rows at the
    // top instead of spread over the fixed height.
    m_rowColumn->addStretch(1);
    m_scroll->setContent(rows);
    frame.column->addWidget(m_scroll);

    auto* empty = new StyledLabel(texts.empty, ModalFrame::smallStyle, StyledLabel::role(&Palette::ink2));
    empty->setWrapping(0);
    m_empty = noteBox(empty);
    m_empty->setObjectName(QStringLiteral("deleteListEmpty"));
    frame.column->addWidget(m_empty);

    m_status = frame.note;
    m_status->setObjectName(QStringLiteral("deleteStatus"));
    m_done = frame.cancel;
    m_done->setObjectName(QStringLiteral("deleteDone"));
    connect(m_done, &KitButton::clicked, this, [close = std::move(close)] { close(); });
    m_delete = frame.accent;
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    connect(m_delete, &KitButton::clicked, m_list, &DeletionList::remove);

    connect(m_list, &DeletionList::changed, this, &DeleteDialog::showState);
    showState();
}

void DeleteDialog::showState()
{
    const QList<DeletionList::Row> rows = m_list->rows();
    // Keys are compared in order, so a changed selection or text updates the widgets in place and
    // keeps their focus, while an added, removed or moved row rebuilds them all.
    const bool sameKeys = std::ranges::equal(rows, m_rows, {}, &DeletionList::Row::key,
                                             [](const DeletableRow* row) { return row->row().key; });
    if (sameKeys) {
        for (qsizetype i = 0; i < rows.size(); ++i)
            m_rows[i]->setRow(rows[i]);
    } else {
        // Deleting a widget also takes it out of its layout, so just the stretch is left in
        // m_rowColumn when the new rows go in.
        qDeleteAll(m_rows);
        m_rows.clear();
        for (const DeletionList::Row& row : rows) {
            auto* shown = new DeletableRow(row);
            connect(shown, &KitButton::clicked, m_list, [list = m_list, key = row.key] { list->select(key); });
            // The index before the last item keeps each row above the stretch: with two rows in
            // place the count is 3, and the third row goes in at 2.
            m_rowColumn->insertWidget(m_rowColumn->count() - 1, shown);
            // A row added to a list on screen shows at once, so Tab reaches
            // it before the next turn of the event loop.
            shown->show();
            m_rows.append(shown);
        }
    }
    m_scroll->setHidden(rows.isEmpty());
    m_empty->setHidden(!rows.isEmpty());

    m_status->setText(m_list->message());
    m_status->setColour(StyledLabel::role(m_list->messageIsWarning() ? &Palette::danger : &Palette::dim));
    m_delete->setTitle(m_list->buttonTitle());
    m_delete->setEnabled(m_list->canDelete());
}

#include "moc_delete_dialog.cpp"
