#include "codeview/git_panel.h"

#include "code/workspace/code_workspace.h"
#include "code/workspace/open_tabs.h"
#include "codeview/git_commit_box.h"
#include "codeview/git_operation_banner.h"
#include "codeview/git_sync_block.h"
#include "git/git_branches.h"
#include "git/git_repository.h"
#include "platform/background_work.h"
#include "ui/gs_font.h"
#include "ui/hairline.h"
#include "ui/look_scope.h"
#include "ui/outside_text.h"
#include "ui/quiet_button.h"
#include "ui/quiet_scroll.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Case = GitChange::Kind::Case;
using Line = GitChangeList::Line;

constexpr double gitPanelEmptyPadding = 24;

// The icon font's glyphs of the header and row actions.
const QChar unstageGlyph(0xF068);
const QChar stageGlyph(0xF067);
const QChar discardGlyph(0xF0E2);
const QChar resolvedGlyph(0xF00C);

const QList<GitChange>& changesOf(const GitState& state, GitPanelTexts::Section section)
{
    switch (section) {
    case GitPanelTexts::Section::conflicts:
        return state.conflicted;
    case GitPanelTexts::Section::staged:
        return state.staged;
    case GitPanelTexts::Section::changes:
        break;
    }
    return state.unstaged;
}

GitCommand::Result fromMessage(const std::optional<QString>& message)
{
    return message ? GitCommand::Result::failure(*message) : GitCommand::Result::success();
}

} // namespace

GitPanel::GitPanel(CodeWorkspace& workspace, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_pages(new QStackedLayout),
      m_centred(new StyledLabel(QString(), GSFont::bodyCompact, StyledLabel::role(&Palette::dim))),
      m_column(new QWidget), m_banner(new GitOperationBanner), m_bannerRule(new Hairline(Qt::Horizontal)),
      m_sync(new GitSyncBlock), m_commit(new GitCommitBox), m_problemRow(new QWidget), m_problem(new QLabel),
      m_problemOK(new QuietButton(QStringLiteral("OK"), GSFont::small)), m_scroll(new QuietScroll),
      m_list(new GitChangeList),
      m_empty(new StyledLabel(QString(), GSFont::bodyCompact, StyledLabel::role(&Palette::dim)))
{
    setObjectName(QStringLiteral("gitPanel"));
    confirm = [this](const GitPanelTexts::Question& question) {
        QMessageBox box(QMessageBox::Question, question.title, question.title, QMessageBox::Cancel, this);
        box.setInformativeText(question.message);
        OutsideText::plain(box);
        QPushButton* act = box.addButton(question.action,
                                         question.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
        box.exec();
        return box.clickedButton() == act;
    };

    m_centred->setWrapping(0);
    m_centred->setAlignment(Qt::AlignCenter);
    auto* centredPage = new QWidget;
    auto* centredColumn = new QVBoxLayout(centredPage);
    centredColumn->setContentsMargins(24, 24, 24, 24);
    centredColumn->addStretch(1);
    centredColumn->addWidget(m_centred);
    centredColumn->addStretch(1);

    auto* syncInset = new QVBoxLayout;
    syncInset->setContentsMargins(16, 12, 16, 12);
    syncInset->addWidget(m_sync);
    auto* commitInset = new QVBoxLayout;
    commitInset->setContentsMargins(16, 12, 16, 12);
    commitInset->addWidget(m_commit);

    m_problem->setWordWrap(true);
    m_problem->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_problem->setTextFormat(Qt::PlainText);
    auto* problemRow = new QHBoxLayout(m_problemRow);
    problemRow->setContentsMargins(16, 0, 16, 12);
    problemRow->setSpacing(10);
    problemRow->addWidget(m_problem, 1, Qt::AlignTop);
    problemRow->addWidget(m_problemOK, 0, Qt::AlignTop);

    m_scroll->setThumbWidth(6);
    m_scroll->setContent(m_list);
    m_scroll->installEventFilter(this);
    m_empty->setParent(m_scroll);
    m_empty->setWrapping(0);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_banner);
    column->addWidget(m_bannerRule);
    column->addLayout(syncInset);
    column->addWidget(new Hairline(Qt::Horizontal));
    column->addLayout(commitInset);
    column->addWidget(m_problemRow);
    column->addWidget(new Hairline(Qt::Horizontal));
    column->addWidget(m_scroll, 1);

    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addLayout(m_pages);
    m_pages->addWidget(centredPage);
    m_pages->addWidget(m_column);

    m_list->actionsOf = [this](const Line& line) { return actionsOf(line); };
    m_list->menuOf = [this](const Line& line) { return menuOf(line); };
    m_list->toggle = [this](Section section) { toggle(section); };
    m_list->open = [this](const QString& path) { openFile(path); };

    SourceControl& git = m_workspace.git();
    connect(&git, &SourceControl::stateChanged, this, [this] {
        refreshLines();
        refresh();
    });
    for (auto changed : {&SourceControl::checkoutChanged, &SourceControl::busyChanged, &SourceControl::problemChanged,
                         &SourceControl::messagesChanged})
        connect(&git, changed, this, &GitPanel::refresh);
    connect(&m_workspace.openTabs(), &OpenTabs::selectedPathChanged, this,
            [this] { m_list->setSelectedPath(m_workspace.openTabs().selectedPath()); });
    connect(&m_workspace.checkoutScan(), &CheckoutScan::scanChanged, this, &GitPanel::followCheckout);
    connect(&m_workspace, &CodeWorkspace::repositoryChanged, this, &GitPanel::followCheckout);

    connect(m_problemOK, &QuietButton::clicked, this, [this] { m_workspace.git().clearProblem(); });
    connect(m_banner, &GitOperationBanner::abortClicked, this, [this] {
        if (const auto& state = m_workspace.git().state(); state && state->operation)
            confirmAbort(state->operation->kind);
    });
    connect(m_banner, &GitOperationBanner::continueClicked, this, [this] {
        if (const auto& state = m_workspace.git().state(); state && state->operation)
            continueOperation(state->operation->kind);
    });
    connect(m_sync, &GitSyncBlock::pullClicked, this, &GitPanel::pull);
    connect(m_sync, &GitSyncBlock::pushClicked, this, &GitPanel::push);
    connect(m_sync, &GitSyncBlock::publishClicked, this, &GitPanel::publish);
    connect(m_sync, &GitSyncBlock::updateClicked, this, &GitPanel::updateFromDefault);
    connect(m_sync, &GitSyncBlock::fetchClicked, this, &GitPanel::fetch);
    connect(m_sync, &GitSyncBlock::stopClicked, this, [this] { m_workspace.git().stop(); });
    connect(m_commit, &GitCommitBox::messageEdited, this,
            [this](const QString& message) { m_workspace.git().setMessage(message); });
    connect(m_commit, &GitCommitBox::commitAsked, this, &GitPanel::commit);

    m_list->setSelectedPath(m_workspace.openTabs().selectedPath());
    restyle();
    refreshLines();
    refresh();
}

QString GitPanel::centredMessage() const
{
    return m_pages->currentIndex() == 0 ? m_centred->text() : QString();
}

QString GitPanel::emptyNote() const
{
    return m_empty->isVisibleTo(this) ? m_empty->text() : QString();
}

void GitPanel::followCheckout()
{
    const std::optional<QString>& checkout = m_workspace.checkout();
    if (m_learnedFor && *m_learnedFor == checkout)
        return;
    m_learnedFor = checkout;
    if (!checkout) {
        m_workspace.git().read(std::nullopt);
        return;
    }
    const QString folder = *checkout;
    runInBackground(
        this,
        [folder]() -> std::optional<QString> {
            const auto repository = GitRepository::open(folder);
            return repository ? (*repository)->defaultBranch().value_or(std::nullopt) : std::nullopt;
        },
        [this, folder](const std::optional<QString>& branch) {
            // A later checkout has its own run.
            if (m_workspace.checkout() != folder)
                return;
            m_defaultBranch = branch;
            m_workspace.git().read(m_workspace.checkout());
            refresh();
        },
        PoolPriority::userInitiated);
}

void GitPanel::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    followCheckout();
}

void GitPanel::refreshLines()
{
    const std::optional<GitState>& state = m_workspace.git().state();
    QList<Line> lines;
    if (state) {
        lines.reserve(state->conflicted.size() + state->staged.size() + state->unstaged.size() + 3);
        for (const Section section : {Section::conflicts, Section::staged, Section::changes}) {
            const QList<GitChange>& changes = changesOf(*state, section);
            if (changes.isEmpty())
                continue;
            const bool open = !m_collapsed.contains(section);
            lines.append(Line{.section = section, .count = changes.size(), .isOpen = open});
            if (!open)
                continue;
            for (const GitChange& change : changes)
                lines.append(Line{.section = section, .change = change});
        }
    }
    m_list->setLines(std::move(lines));
}

void GitPanel::refresh()
{
    const SourceControl& git = m_workspace.git();
    const std::optional<GitState>& state = git.state();
    if (!m_workspace.checkout() || !state) {
        m_centred->setText(m_workspace.checkout() ? QStringLiteral("Reading git…")
                                                  : QStringLiteral("Choose a checkout to see its changes."));
        m_pages->setCurrentIndex(0);
        return;
    }
    m_pages->setCurrentIndex(1);
    const bool busy = git.busy().has_value();
    m_banner->setVisible(state->operation.has_value());
    m_bannerRule->setVisible(state->operation.has_value());
    if (state->operation)
        m_banner->showOperation(*state->operation, state->conflicted.size(),
                                busy ? GitOperationBanner::Busy::yes : GitOperationBanner::Busy::no);
    m_sync->showState(*state, m_defaultBranch, git.busy(),
                      git.canStop() ? GitSyncBlock::Stoppable::yes : GitSyncBlock::Stoppable::no);

    m_commit->showMessage(git.message());
    const bool merging = state->operation && state->operation->kind == GitOperation::Kind::merge;
    m_commit->showOffer(GitPanelTexts::commitOffer(*state, git.message().trimmed()),
                        GitPanelTexts::commitRefusal(*state), {.busy = busy, .mergeUnderWay = merging});

    m_problem->setText(git.problem().value_or(QString()));
    m_problemRow->setVisible(git.problem().has_value());

    const bool empty = state->conflicted.isEmpty() && state->staged.isEmpty() && state->unstaged.isEmpty();
    // A bisect has nothing to resolve.
    const bool resolving = state->operation && state->operation->kind != GitOperation::Kind::bisect;
    m_empty->setText(!empty      ? QString()
                     : resolving ? QStringLiteral("Nothing left to resolve.")
                                 : QStringLiteral("No changes. Everything here is committed."));
    m_empty->setVisible(empty);
    placeEmpty();
}

void GitPanel::restyle()
{
    const Look shown = look();
    m_problem->setFont(styled(GSFont::small).font());
    QPalette colours = m_problem->palette();
    colours.setColor(QPalette::WindowText, themeRed(shown.theme));
    m_problem->setPalette(colours);
}

void GitPanel::placeEmpty()
{
    // Centred over the list, its lines wrapped within the padding.
    const int width = std::max(0, int(m_scroll->width() - 2 * gitPanelEmptyPadding));
    const int height = std::min(m_empty->heightForWidth(width), m_scroll->height());
    m_empty->setGeometry((m_scroll->width() - width) / 2, (m_scroll->height() - height) / 2, width, height);
    m_empty->raise();
}

void GitPanel::toggle(Section section)
{
    if (!m_collapsed.remove(section))
        m_collapsed.insert(section);
    refreshLines();
}

QList<GitChangeList::Action> GitPanel::actionsOf(const Line& line)
{
    const std::optional<GitState>& state = m_workspace.git().state();
    if (!state)
        return {};
    const GitState::Head head = state->head;
    if (!line.change) {
        switch (line.section) {
        case Section::conflicts:
            return {};
        case Section::staged:
            return {{unstageGlyph, QStringLiteral("Unstage all"), [this, head] {
                         m_workspace.git().perform(QStringLiteral("Unstaging…"), [head](const QString& checkout) {
                             return SourceControl::unstageAll(head, checkout);
                         });
                     }}};
        case Section::changes:
            return {{discardGlyph, QStringLiteral("Discard all changes"),
                     [this, changes = state->unstaged] { confirmDiscard(changes); }},
                    {stageGlyph, QStringLiteral("Stage all"), [this] {
                         m_workspace.git().perform(QStringLiteral("Staging…"), [](const QString& checkout) {
                             return SourceControl::stageChanges({}, checkout);
                         });
                     }}};
        }
        return {};
    }
    const GitChange change = *line.change;
    switch (line.section) {
    case Section::conflicts:
        return {{resolvedGlyph, QStringLiteral("Mark resolved"), [this, change] { markResolved(change.path); }}};
    case Section::staged:
        return {{unstageGlyph, QStringLiteral("Unstage"), [this, change, head] { unstage(change.path, head); }}};
    case Section::changes:
        break;
    }
    return {
        {discardGlyph,
         change.kind.value == Case::untracked ? QStringLiteral("Move to the Trash") : QStringLiteral("Discard changes"),
         [this, change] { confirmDiscard({change}); }},
        {stageGlyph, QStringLiteral("Stage"), [this, change] { stage(change.path); }}};
}

QMenu* GitPanel::menuOf(const Line& line)
{
    auto* menu = new QMenu(this);
    if (!line.change) {
        // A header's menu holds its icon actions, for the keyboard.
        for (const GitChangeList::Action& action : actionsOf(line))
            menu->addAction(action.help, this, action.run);
        if (menu->isEmpty()) {
            delete menu;
            return nullptr;
        }
        return menu;
    }
    const GitChange change = *line.change;
    const GitState::Head head = m_workspace.git().state() ? m_workspace.git().state()->head : GitState::Head::born;
    menu->addAction(QStringLiteral("Open ") + GitPanelTexts::fileName(change.path), this,
                    [this, path = change.path] { openFile(path); });
    menu->addSeparator();
    switch (line.section) {
    case Section::conflicts:
        menu->addAction(QStringLiteral("Mark Resolved"), this, [this, path = change.path] { markResolved(path); });
        menu->addSeparator();
        menu->addAction(QStringLiteral("Keep Current for the Whole File"), this,
                        [this, path = change.path] { takeSide(SourceControl::Side::current, path); });
        menu->addAction(QStringLiteral("Take Incoming for the Whole File"), this,
                        [this, path = change.path] { takeSide(SourceControl::Side::incoming, path); });
        break;
    case Section::staged:
        menu->addAction(QStringLiteral("Unstage"), this, [this, path = change.path, head] { unstage(path, head); });
        break;
    case Section::changes:
        menu->addAction(QStringLiteral("Stage"), this, [this, path = change.path] { stage(path); });
        menu->addAction(change.kind.value == Case::untracked ? QStringLiteral("Move to the Trash…")
                                                             : QStringLiteral("Discard Changes…"),
                        this, [this, change] { confirmDiscard({change}); });
        break;
    }
    return menu;
}

void GitPanel::ask(const GitPanelTexts::Question& question, const std::function<void()>& action)
{
    if (confirm && confirm(question))
        action();
}

void GitPanel::openFile(const QString& path)
{
    m_workspace.open(path, CodeWorkspace::TabKind::preview);
    // Opening a file takes the keyboard out of the message.
    if (m_commit->field().hasFocus())
        m_list->setFocus(Qt::OtherFocusReason);
}

void GitPanel::stageFromKey()
{
    const std::optional<GitState>& state = m_workspace.git().state();
    if (!state)
        return;
    const std::optional<Line> keyed = m_list->keyedLine();
    if (m_list->hasFocus() && keyed && keyed->change) {
        switch (keyed->section) {
        case Section::changes:
            stage(keyed->change->path);
            return;
        case Section::staged:
            unstage(keyed->change->path, state->head);
            return;
        case Section::conflicts:
            return;
        }
    }
    const std::optional<QString>& path = m_workspace.openTabs().selectedPath();
    if (!path)
        return;
    const auto lists = [&path](const QList<GitChange>& changes) {
        return std::ranges::any_of(changes, [&path](const GitChange& change) { return change.path == *path; });
    };
    if (lists(state->conflicted))
        return;
    if (lists(state->unstaged))
        stage(*path);
    else if (lists(state->staged))
        unstage(*path, state->head);
}

void GitPanel::takeKeyboard()
{
    if (m_column->isVisibleTo(this) && m_list->isVisibleTo(this))
        m_list->takeKeyboard();
    else
        setFocus(Qt::ShortcutFocusReason);
}

void GitPanel::stage(const QString& path)
{
    m_workspace.git().perform(QStringLiteral("Staging…"), [path](const QString& checkout) {
        return SourceControl::stageChanges({path}, checkout);
    });
}

void GitPanel::unstage(const QString& path, GitState::Head head)
{
    m_workspace.git().perform(QStringLiteral("Unstaging…"), [path, head](const QString& checkout) {
        return SourceControl::unstage({path}, head, checkout);
    });
}

void GitPanel::takeSide(SourceControl::Side side, const QString& path)
{
    if (m_workspace.git().busy())
        return;
    // The side not taken, and whatever was resolved by hand, go.
    ask(GitPanelTexts::sideQuestion(side, path), [this, side, path] {
        m_workspace.git().perform(
            side == SourceControl::Side::current ? QStringLiteral("Taking current…")
                                                 : QStringLiteral("Taking incoming…"),
            [side, path](const QString& checkout) { return SourceControl::takeSide(side, path, checkout); });
    });
}

void GitPanel::confirmDiscard(const QList<GitChange>& changes)
{
    if (changes.isEmpty() || m_workspace.git().busy())
        return;
    ask(GitPanelTexts::discardQuestion(changes), [this, changes] {
        m_workspace.git().perform(QStringLiteral("Discarding…"), [changes](const QString& checkout) {
            return SourceControl::discard(changes, checkout);
        });
    });
}

void GitPanel::markResolved(const QString& path)
{
    if (m_workspace.git().busy())
        return;
    const std::optional<int> markers = m_workspace.saveTab(path);
    if (!markers)
        return;
    const auto stageResolved = [this, path] {
        m_workspace.git().perform(QStringLiteral("Marking resolved…"),
                                  [path](const QString& checkout) { return SourceControl::stage({path}, checkout); });
    };
    if (*markers == 0)
        stageResolved();
    else
        ask(GitPanelTexts::markersQuestion(path, *markers), stageResolved);
}

void GitPanel::confirmAbort(GitOperation::Kind kind)
{
    if (m_workspace.git().busy())
        return;
    ask(GitPanelTexts::abortQuestion(kind), [this, kind] {
        m_workspace.git().perform(QStringLiteral("Aborting…"),
                                  [kind](const QString& checkout) { return SourceControl::abort(kind, checkout); });
    });
}

void GitPanel::continueOperation(GitOperation::Kind kind)
{
    m_workspace.git().perform(QStringLiteral("Continuing…"), [kind](const QString& checkout) {
        return SourceControl::continueOperation(kind, checkout);
    });
}

void GitPanel::commit()
{
    SourceControl& git = m_workspace.git();
    const std::optional<GitState>& state = git.state();
    if (!state)
        return;
    const QString message = git.message().trimmed();
    const std::optional<GitPanelTexts::CommitOffer> offer = GitPanelTexts::commitOffer(*state, message);
    if (!offer)
        return;
    using Kind = GitPanelTexts::CommitOffer::Kind;
    if (offer->kind == Kind::merge) {
        continueOperation(GitOperation::Kind::merge);
        return;
    }
    const SourceControl::Scope scope =
        offer->kind == Kind::everything ? SourceControl::Scope::everything : SourceControl::Scope::staged;
    // The message of the checkout committed goes, not of one shown since.
    const std::optional<QString> checkout = git.checkout();
    m_workspace.git().perform(
        QStringLiteral("Committing…"),
        [message, scope](const QString& folder) { return SourceControl::commit(message, scope, folder); },
        [this, checkout] {
            if (m_workspace.git().checkout() == checkout)
                m_workspace.git().setMessage(QString());
        });
}

void GitPanel::pull()
{
    m_workspace.git().perform(QStringLiteral("Pulling…"), &SourceControl::pull);
}

void GitPanel::push()
{
    m_workspace.git().perform(QStringLiteral("Pushing…"), &SourceControl::push);
}

void GitPanel::publish()
{
    const std::optional<GitState>& state = m_workspace.git().state();
    if (!state || !state->branch || m_workspace.git().busy())
        return;
    const auto publish = [this, branch = *state->branch](const QStringList& tokens) {
        m_workspace.git().perform(QStringLiteral("Publishing…"),
                                  [branch, tokens](const QString& checkout, std::stop_token stop) {
                                      return fromMessage(GitBranches::push(branch, checkout, tokens, std::move(stop)));
                                  });
    };
    if (m_workspace.pushTokens)
        m_workspace.pushTokens(this, publish);
    else
        publish({});
}

void GitPanel::updateFromDefault()
{
    if (!m_defaultBranch)
        return;
    m_workspace.git().perform(QStringLiteral("Merging %1…").arg(*m_defaultBranch),
                              [branch = *m_defaultBranch](const QString& checkout, std::stop_token stop) {
                                  return SourceControl::mergeOrigin(branch, checkout, std::move(stop));
                              });
}

void GitPanel::fetch()
{
    m_workspace.git().perform(QStringLiteral("Fetching…"), &SourceControl::fetch);
}

bool GitPanel::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Polish) {
        restyle();
        placeEmpty();
    }
    return handled;
}

bool GitPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scroll && event->type() == QEvent::Resize)
        placeEmpty();
    return KitWidget::eventFilter(watched, event);
}

void GitPanel::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), look().palette.panel);
}

#include "moc_git_panel.cpp"
