/*
 * Drives quick open: it gathers the workspace's file lists into a QuickOpen model, feeds the model
 * what is typed, and shows its rows in a scrolled list. Typing, arrow keys, a first scan and a
 * server's answer change the model first and then go through refresh(), which redraws the list
 * from it. A choice leaves by Return or a click and ends in openFile() or goToSymbol(), which act
 * on the workspace, emit closed() and hand the keyboard to the editor.
 */
#include "editor/search/quick_open_panel.h"

#include "code/workspace/code_workspace.h"
#include "editor/search/quick_open_list.h"
#include "ui/gs_font.h"
#include "ui/hairline.h"
#include "ui/quiet_scroll.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr double quickOpenWidth = 560;
constexpr int quickOpenListHeight = 340;

// The files quick open chooses from, as the workspace has them now.
QuickOpen::Files quickOpenFiles(const CodeWorkspace& workspace)
{
    // The scanned list stays unset until there is a scan, which keeps a checkout not read yet
    // apart from one that holds no files. Tabs are filled in either way.
    QuickOpen::Files files;
    if (workspace.checkoutScan().scan()) {
        files.scanned.emplace();
        for (const CodeFile& file : workspace.checkoutScan().scan()->files) {
            if (file.status != FileStatus::deleted)
                files.scanned->append(file.path);
        }
    }
    for (const OpenFile* tab : workspace.openTabs().tabs())
        files.tabs.append(tab->path());
    for (const CodeFile& file : workspace.checkoutScan().changedFiles()) {
        if (file.status != FileStatus::ignored)
            files.changed.append(file.path);
    }
    return files;
}

} // namespace

QuickOpenPanel::QuickOpenPanel(CodeWorkspace& workspace, QWidget* parent)
    : FinderShell(quickOpenWidth, parent), m_workspace(workspace),
      // The selected file's declarations, read off its syntax as it stands
      // in the editor, saved or not.
      m_model(std::make_unique<QuickOpen>(quickOpenFiles(workspace),
                                          [&workspace]() -> std::optional<QList<SymbolOutline::Symbol>> {
                                              // The selected tab is looked up when the model asks,
                                              // not when the panel is built. No tab gives nullopt;
                                              // a tab whose language is unknown or whose text
                                              // can't be had gives an empty list, so the two cases
                                              // stay apart.
                                              const OpenFile* tab = workspace.openTabs().selectedTab();
                                              if (!tab)
                                                  return std::nullopt;
                                              const std::optional<SyntaxLanguage> language =
                                                  SyntaxLanguage::forPath(tab->path());
                                              const std::optional<QString> text = tab->editor().text();
                                              if (!language || !text)
                                                  return QList<SymbolOutline::Symbol>();
                                              return buildSymbolOutline(*text, *language);
                                          })),
      m_field(makeField(QStringLiteral("Open a file by name — @ for a symbol in this one"))), m_scroll(new QuietScroll),
      m_list(new QuickOpenList), m_empty(new QLabel(m_scroll))
{
    m_field->setTextMargins(16, 12, 16, 12);
    content().addWidget(m_field);
    content().addWidget(new Hairline(Qt::Horizontal));
    m_scroll->setThumbWidth(2.4);
    m_scroll->setContent(m_list);
    m_scroll->setFixedHeight(quickOpenListHeight);
    content().addWidget(m_scroll);
    m_empty->setAlignment(Qt::AlignCenter);
    m_list->picked = [this](int row) { pick(row); };
    m_field->installEventFilter(this);
    m_scroll->installEventFilter(this);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& query) {
        // Taken before setQuery(), since that call may read the outline; the two checks together
        // catch the edit on which it first appears.
        const bool hadOutline = m_model->hasOutline();
        m_model->setQuery(query);
        // A further edit calls off a Return that was waiting for the scan.
        m_openWhenScanned = false;
        refresh();
        // Once a showing, with the outline's first reading.
        if (!hadOutline && m_model->hasOutline())
            askServerSymbols();
    });
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        // Return typed while the checkout is still being read opens the best
        // match once it is in, as the typed letters would have had it.
        m_openWhenScanned = !m_model->hasScanned() && !m_model->isSymbolMode();
        if (!m_openWhenScanned)
            openSelection();
    });
    // The panel lists the files as they were when it opened; only a first
    // scan that lands while it shows replaces the empty list.
    connect(&workspace.checkoutScan(), &CheckoutScan::scanChanged, this, [this] {
        if (m_model->hasScanned() || !m_workspace.checkoutScan().scan())
            return;
        m_model->setFiles(quickOpenFiles(m_workspace));
        refresh();
        // The flag is cleared as it is read, so a waiting Return opens at most once, and this
        // comes after setFiles() so that the choice is made among the new files.
        if (std::exchange(m_openWhenScanned, false))
            openSelection();
    });
    refresh();
    // Focus waits for the event loop, when the constructor is done; with the field as context the
    // call is dropped if the field goes first.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

QuickOpenPanel::~QuickOpenPanel() = default;

// Brings the list, the empty text and the scroll position in line with the model. Code here that
// changes the model calls it afterwards.
void QuickOpenPanel::refresh()
{
    m_list->show(*m_model);
    const Look shown = look();
    m_empty->setFont(styled(GSFont::bodyCompact).font());
    QPalette colours = m_empty->palette();
    colours.setColor(QPalette::WindowText, shown.palette.dim);
    m_empty->setPalette(colours);
    m_empty->setText(m_model->emptyText());
    m_empty->setVisible(m_model->rowCount() == 0);
    // The margin is a whole row height about the row's centre: with rows of 30 the view takes in
    // 30 above and 30 below, which is the row and half of each neighbour.
    m_scroll->ensureVisible(0, m_list->rowRect(m_model->selected()).center().y(), 0, int(m_list->rowHeight()));
}

void QuickOpenPanel::askServerSymbols()
{
    const OpenFile* tab = m_workspace.openTabs().selectedTab();
    if (!tab)
        return;
    m_workspace.languageTools().serverSymbols(
        tab, [panel = QPointer<QuickOpenPanel>(this),
              asked = QPointer<const OpenFile>(tab)](std::optional<SymbolOutline::Listed> symbols) {
            // A late answer for a tab no longer selected, or for a panel closed
            // meanwhile, is dropped; an empty one keeps the outline.
            if (!panel || !asked || !symbols || symbols->kept.isEmpty() ||
                panel->m_workspace.openTabs().selectedTab() != asked)
                return;
            panel->m_model->replaceOutline(std::move(*symbols));
            panel->refresh();
        });
}

// The row has to index the rows now shown, as it is not checked here; the mode tells which of the
// model's two lists it counts in.
void QuickOpenPanel::pick(int row)
{
    if (m_model->isSymbolMode())
        goToSymbol(m_model->symbolRows()[row]);
    else
        openFile(m_model->fileRows()[row]);
}

void QuickOpenPanel::openSelection()
{
    const std::optional<QuickOpen::Choice> choice = m_model->choice();
    if (!choice)
        return;
    if (choice->path)
        openFile(*choice->path);
    else if (choice->symbol)
        goToSymbol(*choice->symbol);
}

void QuickOpenPanel::openFile(const QString& path)
{
    m_workspace.open(path, CodeWorkspace::TabKind::kept);
    Q_EMIT closed();
    m_workspace.openTabs().activeEditor().focus();
}

void QuickOpenPanel::goToSymbol(const SymbolOutline::Symbol& symbol)
{
    // The declaration belongs to the selected tab, so no file is opened first.
    m_workspace.openTabs().activeEditor().reveal(symbol.line, symbol.range);
    Q_EMIT closed();
    m_workspace.openTabs().activeEditor().focus();
}

bool QuickOpenPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The empty text stands centred over the list, whatever its size.
    if (watched == m_scroll && event->type() == QEvent::Resize)
        m_empty->setGeometry(m_scroll->rect());
    // The field keeps the keyboard while the arrows move the highlight; the keys handled below
    // return true so that the line edit does not act on them too.
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return FinderShell::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Down:
        m_model->selectNext();
        refresh();
        return true;
    case Qt::Key_Up:
        m_model->selectPrevious();
        refresh();
        return true;
    case Qt::Key_Escape:
        Q_EMIT closed();
        return true;
    }
    // Other keys go on to the field, Return among them, which comes back as returnPressed.
    return false;
}

#include "moc_quick_open_panel.cpp"
