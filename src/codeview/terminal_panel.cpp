#include "codeview/terminal_panel.h"

#include "code/workspace/code_workspace.h"
#include "codeview/tab_close_button.h"
#include "codeview/terminal_tab.h"
#include "terminal/shell_session.h"
#include "terminal/shell_word.h"
#include "terminal/terminal_sessions.h"
#include "terminalview/terminal_view.h"
#include "ui/command_keys.h"
#include "ui/font_faces.h"
#include "ui/quiet_button.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int panelLeadingPadding = TerminalView::leadingInset;
constexpr int panelTopPadding = 4;
// What a new shell gets to start before it is typed into.
constexpr std::chrono::milliseconds panelShellStart{700};

} // namespace

TerminalPanel::TerminalPanel(CodeWorkspace& workspace, TerminalSessions& sessions, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_sessions(sessions), m_strip(new QWidget(this)),
      m_stripRow(new QHBoxLayout(m_strip)),
      m_new(new QuietButton(QString(QChar(0x2b)),
                            GSFont{.face = QString::fromLatin1(FontFaces::iconSolid), .size = 11}, std::nullopt, this)),
      m_hide(new TabCloseButton(this))
{
    setObjectName(QStringLiteral("terminalPanel"));
    m_new->setObjectName(QStringLiteral("newTerminal"));
    m_hide->setObjectName(QStringLiteral("hideTerminals"));
    m_stripRow->setContentsMargins(panelLeadingPadding, 0, 0, 0);
    m_stripRow->setSpacing(2);
    m_stripRow->addStretch();
    m_hide->setState({.shown = true});
    connect(m_new, &QuietButton::clicked, this, [this] {
        if (m_checkout)
            m_sessions.open(*m_checkout);
    });
    connect(m_hide, &TabCloseButton::clicked, this, [this] {
        m_workspace.layout().setPersistedFlag(false, CodeLayout::Flag::showsTerminal);
    });
    connect(&m_sessions, &TerminalSessions::changed, this, [this](const QString& checkout) {
        if (checkout == m_checkout)
            refresh();
    });
    connect(&m_workspace, &CodeWorkspace::terminalAsked, this, &TerminalPanel::openShell);
}

void TerminalPanel::openShell(const QString& folder, const std::optional<QString>& text)
{
    const std::optional<QString> checkout = m_workspace.checkout();
    if (!checkout)
        return;
    // The shell is in front before the panel shows, so showing it opens no
    // other.
    ShellSession* shell = m_sessions.open(*checkout);
    m_workspace.layout().setPersistedFlag(true, CodeLayout::Flag::showsTerminal);
    // The whole path, which starts with "/": a folder named "-x" is no
    // option to cd.
    const QString path = folder.isEmpty() ? QString() : QDir(*checkout).filePath(folder);
    QTimer::singleShot(panelShellStart, shell, [shell, path, text, panel = QPointer(this)] {
        Terminal& terminal = shell->terminal();
        if (!path.isEmpty()) {
            terminal.type(QStringLiteral("cd ") + ShellWord::quoted(path) + QStringLiteral(" && clear"),
                          Terminal::Lines::asSpaces);
            terminal.screen().sendKey(Qt::Key_Return, Qt::NoModifier, {});
        }
        // Typed as blanks, its line breaks run nothing before the user
        // presses Return.
        if (text)
            terminal.type(*text, Terminal::Lines::asSpaces);
        if (panel && panel->m_view)
            panel->m_view->setFocus(Qt::OtherFocusReason);
    });
}

void TerminalPanel::setCheckout(const std::optional<QString>& checkout)
{
    if (checkout == m_checkout)
        return;
    m_checkout = checkout;
    m_hadShells = false;
    refresh();
    openFirstShellLater();
}

void TerminalPanel::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    openFirstShellLater();
}

void TerminalPanel::openFirstShellLater()
{
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && m_checkout && m_sessions.sessions(*m_checkout).isEmpty())
            m_sessions.open(*m_checkout);
    });
}

void TerminalPanel::refresh()
{
    const QList<ShellSession*> sessions = m_checkout ? m_sessions.sessions(*m_checkout) : QList<ShellSession*>{};
    ShellSession* active = m_checkout ? m_sessions.activeSession(*m_checkout) : nullptr;
    const bool sameTabs = std::ranges::equal(m_tabs, sessions, {}, [](TerminalTab* tab) { return &tab->session(); });
    if (!sameTabs) {
        // A tab's own close mark may have brought this change: the tabs go
        // once its click is over.
        for (TerminalTab* tab : std::exchange(m_tabs, {})) {
            tab->hide();
            tab->deleteLater();
        }
        for (ShellSession* session : sessions) {
            auto* tab = new TerminalTab(*session, m_strip);
            connect(tab, &TerminalTab::clicked, this, [this, session] { m_sessions.select(session); });
            connect(tab, &TerminalTab::closeClicked, this, [this, session] { m_sessions.close(session); });
            m_stripRow->insertWidget(m_stripRow->count() - 1, tab);
            m_tabs.append(tab);
        }
    }
    for (TerminalTab* tab : m_tabs)
        tab->setActive(&tab->session() == active);
    if (m_checkout) {
        m_new->setToolTip(QStringLiteral("A new terminal, in ") + m_workspace.checkoutLabel(*m_checkout));
        m_hide->setToolTip(QStringLiteral("Hide the terminals \u2014 they keep running  ") +
                           CommandKeys::printed(CommandKeys::keys(CommandKeys::Command::showTerminal)));
    }
    const QUuid shown = active ? active->id() : QUuid();
    if (shown != m_shown || (!active && m_view)) {
        m_shown = shown;
        if (m_view) {
            m_view->hide();
            m_view->deleteLater();
            m_view = nullptr;
        }
        if (active) {
            m_view = new TerminalView(&active->terminal(), this);
            m_view->setObjectName(QStringLiteral("terminalView"));
            placeView();
            m_view->show();
            if (isVisible())
                m_view->setFocus(Qt::OtherFocusReason);
        }
    }
    // The last shell gone, by its tab or by its own end, hides the panel.
    if (!sessions.isEmpty())
        m_hadShells = true;
    else if (m_hadShells) {
        m_hadShells = false;
        m_workspace.layout().setPersistedFlag(false, CodeLayout::Flag::showsTerminal);
    }
    update();
}

void TerminalPanel::placeView()
{
    if (m_view)
        m_view->setGeometry(panelLeadingPadding, headerHeight + 1 + panelTopPadding, width() - panelLeadingPadding,
                            height() - headerHeight - 1 - panelTopPadding);
}

void TerminalPanel::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    const int buttonsWidth = 26 + 8 + m_hide->width() + 8;
    m_strip->setGeometry(0, 0, std::max(0, width() - buttonsWidth), headerHeight);
    m_new->setGeometry(width() - buttonsWidth, (headerHeight - 22) / 2, 26, 22);
    m_hide->move(width() - 8 - m_hide->width(), (headerHeight - m_hide->height()) / 2);
    placeView();
}

void TerminalPanel::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), headerHeight), palette.col);
    painter.fillRect(QRect(0, headerHeight, width(), 1), palette.rule);
    painter.fillRect(QRect(0, headerHeight + 1, width(), height() - headerHeight - 1), palette.panel);
}

#include "moc_terminal_panel.cpp"
