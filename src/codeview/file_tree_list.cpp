/*
 * Shows the workspace's tree as painted lines in one widget, with a real child widget only for the
 * name being edited. refresh marks the lines stale, and freshen rebuilds them, places the name
 * field and measures the line tops that painting and hit tests share. Input handlers call freshen
 * first, since a line index means something only for the current lines. Actions go to the
 * workspace, and the keyboard's row is kept by id so that it outlasts a rebuild.
 */
#include "codeview/file_tree_list.h"

#include "codeview/list_walk.h"
#include "codeview/naming_row.h"
#include "codeview/sidebar_menus.h"
#include "ui/gs_font.h"
#include "ui/keyboard_reach.h"
#include "ui/look_scope.h"
#include "ui/outside_text.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr double treeInset = 6;
constexpr double treeMinimumHeight = 200;

} // namespace

FileTreeList::FileTreeList(CodeWorkspace& workspace, QWidget* parent) : KitWidget(parent), m_workspace(workspace)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("fileTreeList"));
    // Set by hand so that freshen does its work at once. It fills m_tops, which sizeHint reads
    // without a check for empty.
    m_stale = true;
    freshen();
}

void FileTreeList::refresh()
{
    // Only the first call after a rebuild queues a pass; later calls find the list already stale.
    // If a reader freshens sooner, the queued pass finds nothing to do.
    if (!m_stale)
        QMetaObject::invokeMethod(this, &FileTreeList::freshen, Qt::QueuedConnection);
    m_stale = true;
    update();
}

void FileTreeList::freshen()
{
    // Committing the name field while it goes can change the workspace
    // again, which asks for another pass once this one ends.
    if (m_refreshing)
        return;
    m_refreshing = true;
    while (m_stale) {
        // Cleared before the rebuild, so a refresh that arrives during it sets the flag again and
        // the loop takes one more turn.
        m_stale = false;
        m_rows = SidebarLine::rows(m_workspace);
        m_lines = SidebarLine::lines(m_rows, m_workspace.naming());
        // The old index may now point at a different line, so hover is dropped until the pointer
        // moves again.
        m_hovered = -1;
        // Has to come before measure, which asks the name field for its height and sets its
        // geometry.
        placeNamingRow();
        measure();
    }
    m_refreshing = false;
}

const QList<FileTree::Row>& FileTreeList::rows()
{
    freshen();
    return m_rows;
}

const QList<SidebarLine>& FileTreeList::lines()
{
    freshen();
    return m_lines;
}

NamingRow* FileTreeList::namingRow()
{
    freshen();
    return m_namingRow;
}

void FileTreeList::placeNamingRow()
{
    const std::optional<CodeWorkspace::Naming>& naming = m_workspace.naming();
    const auto line = std::ranges::find_if(m_lines, &SidebarLine::isNaming);
    // The field goes when its line is gone, the naming has ended or another naming has taken its
    // place; the same id keeps the widget.
    if (m_namingRow && (line == m_lines.end() || !naming || naming->id != m_namingRow->naming().id)) {
        NamingRow* gone = m_namingRow;
        // Forgotten before it is hidden, because hiding can take the focus and set off the commit,
        // and code run from there must not find the outgoing field.
        m_namingRow = nullptr;
        gone->hide();
        // Losing the keyboard commits the field, which the workspace ignores
        // for a naming that has ended; it is deleted later, as this may run
        // inside one of its own key presses.
        gone->deleteLater();
    }
    if (line == m_lines.end() || !naming)
        return;
    if (m_namingRow) {
        // Reusing the widget keeps the focus in the field while the rows around it change.
        m_namingRow->setNaming(*naming, line->depth);
        return;
    }
    m_namingRow = new NamingRow(m_workspace, *naming, line->depth, this);
    m_namingRow->show();
}

QFont FileTreeList::nameFont() const
{
    return styled(GSFont::mono).font();
}

void FileTreeList::measure()
{
    const double rowHeight = SidebarRowPainter::rowHeight(nameFont());
    // Holds one entry more than there are lines. Three lines of height 20 give 6, 26, 46 and 66,
    // so each line's height is the gap to the next entry.
    m_tops.clear();
    m_tops.reserve(m_lines.size() + 1);
    m_tops.append(treeInset);
    for (const SidebarLine& line : std::as_const(m_lines))
        m_tops.append(m_tops.last() +
                      (line.isNaming() && m_namingRow ? m_namingRow->heightForWidth(width()) : rowHeight));
    if (m_namingRow) {
        // The field exists only while a naming line does, as placeNamingRow sees to, so the search
        // finds one.
        const qsizetype line = std::ranges::find_if(m_lines, &SidebarLine::isNaming) - m_lines.begin();
        m_namingRow->setGeometry(lineRect(line).toRect());
    }
    setMinimumHeight(sizeHint().height());
    updateGeometry();
    update();
}

QSize FileTreeList::sizeHint() const
{
    // The inset is added below the last line too: three lines of 20 need 66 + 6 = 72, which the
    // minimum raises to 200.
    return {200, int(std::ceil(std::max(m_tops.last() + treeInset, treeMinimumHeight)))};
}

QRectF FileTreeList::lineRect(qsizetype line) const
{
    // Takes only a valid index, as it reads the entries for the line and the one after it; -1 must
    // be sorted out by the caller.
    return {0, m_tops[line], double(width()), m_tops[line + 1] - m_tops[line]};
}

qsizetype FileTreeList::lineOf(const QString& id)
{
    freshen();
    return shownLineOf(id);
}

// Searches the lines as they stand, without freshening, so painting can use it and not rebuild the
// lines it is drawing.
qsizetype FileTreeList::shownLineOf(const QString& id) const
{
    const auto found = std::ranges::find(m_lines, id, &SidebarLine::id);
    return found == m_lines.end() ? -1 : found - m_lines.begin();
}

qsizetype FileTreeList::lineAt(double y) const
{
    const auto after = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    const qsizetype line = after - m_tops.cbegin() - 1;
    return line >= 0 && line < m_lines.size() ? line : -1;
}

SidebarRowPainter::FileLook FileTreeList::fileLook(qsizetype line) const
{
    // Only for lines with a file: the file is read without a check.
    const CodeFile& file = *m_lines[line].row->file;
    const OpenFile* tab = m_workspace.openTabs().tab(file.path);
    return {.selected = m_workspace.openTabs().selectedPath() == file.path,
            .hovered = line == m_hovered,
            .isNew = m_workspace.isUnseen(file),
            .hasErrors = tab && !tab->issues().isEmpty()};
}

bool FileTreeList::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        freshen();
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = toolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), OutsideText::tip(text), this);
        return true;
    }
    const bool handled = KitWidget::event(event);
    // A new look can change the font and so the row height. The base class handles the event
    // first, then the tops are worked out again.
    if (event->type() == LookScope::changeEventType())
        measure();
    return handled;
}

QString FileTreeList::toolTipAt(const QPointF& point) const
{
    const qsizetype line = lineAt(point.y());
    if (line < 0 || m_lines[line].isNaming())
        return {};
    const FileTree::Row& row = *m_lines[line].row;
    if (!row.file)
        return row.name;
    const QRectF frame = lineRect(line);
    const SidebarRowPainter::FileLook look = fileLook(line);
    // The mark is small, so its target is widened by 3 on both sides and by a full row height up
    // and down. The point is already known to be on this line, so the whole height of the row
    // counts.
    if (const std::optional<QRectF> mark = SidebarRowPainter::markRect(frame, *row.file, look);
        mark && mark->adjusted(-3, -frame.height(), 3, frame.height()).contains(point))
        return SidebarRowPainter::markText(look);
    if (const std::optional<QRectF> letter = SidebarRowPainter::letterRect(frame, *row.file);
        letter && letter->contains(point))
        return SidebarRowPainter::statusText(*row.file);
    return row.file->path;
}

void FileTreeList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Look shown = look();
    const QFont font = nameFont();
    // Painting uses the lines as last built and doesn't freshen, as a rebuild would move widgets
    // and change the size in the middle of a paint.
    const qsizetype keyed = m_keyed ? shownLineOf(*m_keyed) : -1;
    // A region that starts in the inset above the first line gives -1, so the loop starts at 0.
    // The bottom of an integer rectangle is its last pixel, hence the + 1 for the edge below it.
    for (qsizetype line = std::max<qsizetype>(lineAt(event->rect().top()), 0);
         line < m_lines.size() && m_tops[line] < event->rect().bottom() + 1; ++line) {
        const SidebarLine& each = m_lines[line];
        // The name field is a child widget and paints itself.
        if (each.isNaming())
            continue;
        const QRectF frame = lineRect(line);
        const FileTree::Row& row = *each.row;
        if (row.folder)
            SidebarRowPainter::paintFolder(
                painter, frame, row.name, row.depth,
                {.isOpen = m_workspace.isFolderOpen(*row.folder), .hovered = line == m_hovered}, shown, font);
        else if (row.file)
            SidebarRowPainter::paintFile(painter, frame, *row.file, row.name, row.depth, fileLook(line), shown, font);
        if (line == keyed && m_keyboardShown && hasFocus())
            SidebarRowPainter::paintKeyedRing(painter, frame, shown.palette);
    }
}

void FileTreeList::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    // The refusal under the name field wraps to the new width.
    if (m_namingRow)
        measure();
}

void FileTreeList::click(qsizetype line)
{
    const FileTree::Row& row = *m_lines[line].row;
    // The keyboard's row follows the click, so the arrow keys go on from there.
    m_keyed = row.id;
    if (row.folder)
        m_workspace.toggleFolder(*row.folder);
    else if (row.file)
        m_workspace.open(row.file->path, CodeWorkspace::TabKind::preview);
}

void FileTreeList::mousePressEvent(QMouseEvent* event)
{
    // What the pointer or the keys act on is what the workspace holds now.
    freshen();
    m_keyboardShown = false;
    m_doubleClicked = false;
    const qsizetype line = lineAt(event->position().y());
    // Only a left press on a folder or file row is remembered. Anything else leaves -1, which
    // rules out both a click and a drag, and goes on to the base class.
    m_pressed = event->button() == Qt::LeftButton && line >= 0 && !m_lines[line].isNaming() ? line : -1;
    m_pressAt = event->position();
    if (m_pressed < 0)
        KitWidget::mousePressEvent(event);
}

void FileTreeList::mouseDoubleClickEvent(QMouseEvent* event)
{
    freshen();
    const qsizetype line = lineAt(event->position().y());
    // A folder takes the second click as one more click.
    if (event->button() != Qt::LeftButton || line < 0 || m_lines[line].isNaming() || !m_lines[line].row->file) {
        // Treated as a plain press, so its release turns the folder once more: a double click on a
        // closed folder opens it and closes it again.
        mousePressEvent(event);
        return;
    }
    // The file opens to keep on the press itself. Without these two settings the release could
    // count as another click and ask for a preview.
    m_pressed = -1;
    m_doubleClicked = true;
    m_workspace.open(m_lines[line].row->file->path, CodeWorkspace::TabKind::kept);
}

void FileTreeList::mouseMoveEvent(QMouseEvent* event)
{
    freshen();
    const qsizetype line = lineAt(event->position().y());
    // A drag starts only once the pointer has moved the platform's drag distance, so a slightly
    // shaky click stays a click.
    if (m_pressed >= 0 && (event->buttons() & Qt::LeftButton) &&
        (event->position() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        const qsizetype dragged = m_pressed;
        // Cleared before the drag starts, so further moves can't start a second one and the
        // release doesn't click. A folder press that travels this far ends here, with neither a
        // drag nor a click.
        m_pressed = -1;
        if (m_lines[dragged].row->file)
            dragFile(*m_lines[dragged].row->file);
        return;
    }
    const qsizetype hovered = line >= 0 && !m_lines[line].isNaming() ? line : -1;
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void FileTreeList::dragFile(const CodeFile& file)
{
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls({SidebarLine::fileUrl(m_workspace.checkout(), file.path)});
    // The drag takes ownership of the data, so nothing is freed here.
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void FileTreeList::mouseReleaseEvent(QMouseEvent* event)
{
    freshen();
    // Both exchanges reset their state before any return, so nothing of this press is left for the
    // next one.
    const qsizetype pressed = std::exchange(m_pressed, -1);
    if (std::exchange(m_doubleClicked, false))
        return;
    // Letting go on another line cancels the click.
    if (pressed >= 0 && lineAt(event->position().y()) == pressed)
        click(pressed);
}

void FileTreeList::leaveEvent(QEvent* event)
{
    KitWidget::leaveEvent(event);
    m_hovered = -1;
    update();
}

void FileTreeList::focusInEvent(QFocusEvent* event)
{
    KitWidget::focusInEvent(event);
    // Focus from a mouse press sets no keyed row and shows no ring; only Tab and Shift+Tab do.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        showKeyed();
}

void FileTreeList::focusOutEvent(QFocusEvent* event)
{
    KitWidget::focusOutEvent(event);
    // The ring is painted only with focus, so losing it needs a repaint.
    update();
}

void FileTreeList::moveKeyed(int step)
{
    QList<qsizetype> rows;
    for (qsizetype line = 0; line < m_lines.size(); ++line)
        if (!m_lines[line].isNaming())
            rows.append(line);
    if (rows.isEmpty())
        return;
    const qsizetype at = m_keyed ? rows.indexOf(lineOf(*m_keyed)) : -1;
    // With no keyed row, or one no longer listed, a step down starts at the first row and a step
    // up at the last. Otherwise the clamp stops at either end and doesn't wrap around.
    const qsizetype next =
        at < 0 ? (step > 0 ? 0 : rows.size() - 1) : std::clamp<qsizetype>(at + step, 0, rows.size() - 1);
    m_keyed = m_lines[rows[next]].id();
    showKeyed();
}

void FileTreeList::showKeyed()
{
    m_keyboardShown = true;
    // The keyed row can vanish, for example when the folder around it closes. The selected file is
    // tried next, then the first row; a list without rows leaves no keyed row.
    if (!m_keyed || lineOf(*m_keyed) < 0) {
        // The keyboard starts on the selected file when it is listed.
        const std::optional<QString>& selected = m_workspace.openTabs().selectedPath();
        m_keyed = selected && lineOf(*selected) >= 0 ? *selected
                  : std::ranges::any_of(m_lines, [](const SidebarLine& line) { return !line.isNaming(); })
                      ? std::optional(std::ranges::find_if_not(m_lines, &SidebarLine::isNaming)->id())
                      : std::nullopt;
    }
    // The list is the content of the sidebar's scroll view.
    if (m_keyed)
        ListWalk::reveal(*this, lineRect(lineOf(*m_keyed)));
    update();
}

void FileTreeList::keyPressEvent(QKeyEvent* event)
{
    freshen();
    const qsizetype keyed = m_keyed ? lineOf(*m_keyed) : -1;
    // Refers to the lines as built now. showKeyed may rebuild them through lineOf, so the pointer
    // must not be used after that call.
    const FileTree::Row* row = keyed >= 0 ? &*m_lines[keyed].row : nullptr;
    if (const std::optional<int> step = ListWalk::step(*event)) {
        moveKeyed(*step);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Left:
        // True when the key would change something: Right on a closed folder compares false with
        // false, Left on an open one true with true. Right on an open folder, or Left on a closed
        // one, does nothing.
        if (row && row->folder && m_workspace.isFolderOpen(*row->folder) == (event->key() == Qt::Key_Left))
            m_workspace.toggleFolder(*row->folder);
        showKeyed();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row && row->file)
            m_workspace.open(row->file->path, CodeWorkspace::TabKind::kept);
        else if (row && row->folder)
            m_workspace.toggleFolder(*row->folder);
        showKeyed();
        return;
    default:
        break;
    }
    if (KeyboardReach::asksForMenu(*event)) {
        showKeyed();
        // Looked up again, because showKeyed may just have chosen a row or rebuilt the lines.
        const qsizetype line = m_keyed ? lineOf(*m_keyed) : -1;
        const QPoint at = line >= 0 ? lineRect(line).bottomLeft().toPoint() +
                                          QPoint(int(SidebarRowPainter::nameLeft(m_lines[line].depth)), 0)
                                    : QPoint(0, 0);
        // The Keyboard reason makes contextMenuEvent take the keyed row. The position lies on that
        // row's bottom edge, where lineAt would find the line below.
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
        contextMenuEvent(&menu);
        return;
    }
    KitWidget::keyPressEvent(event);
}

QMenu* FileTreeList::makeMenu(qsizetype line)
{
    freshen();
    if (line < 0 || m_lines[line].isNaming())
        return SidebarMenus::listMenu(m_workspace, this);
    const FileTree::Row& row = *m_lines[line].row;
    // The last value is true for a folder and false for a file whose status is deleted.
    const SidebarMenus::Item item =
        row.folder ? SidebarMenus::Item{*row.folder, ItemKind::folder, true}
                   : SidebarMenus::Item{row.file->path, ItemKind::file, row.file->status != FileStatus::deleted};
    return SidebarMenus::rowMenu(m_workspace, item, this);
}

void FileTreeList::contextMenuEvent(QContextMenuEvent* event)
{
    freshen();
    // From the keyboard, the keyed row wins over the event's position. Without a keyed row the
    // position decides, and a point on no line brings up the list's own menu.
    const qsizetype line =
        event->reason() == QContextMenuEvent::Keyboard && m_keyed ? lineOf(*m_keyed) : lineAt(event->pos().y());
    QMenu* menu = makeMenu(line);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // popup returns at once while the menu stays open, so the menu deletes itself on closing. An
    // empty one is not shown and so is deleted by hand above.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

#include "moc_file_tree_list.cpp"
