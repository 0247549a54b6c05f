#include "codeview/code_main.h"

#include "code/workspace/code_workspace.h"
#include "codeview/cleanup_offer.h"
#include "codeview/code_file_header.h"
#include "codeview/markdown_view.h"
#include "codeview/outside_change_banner.h"
#include "codeview/tab_bar.h"
#include "editor/diff_editor.h"
#include "screenkit/file_preview.h"
#include "screenkit/language_tools_question.h"
#include "ui/gs_font.h"
#include "ui/hairline.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/status_colors.h"
#include "ui/strip_frame.h"
#include "ui/styled_label.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

CodeMain::CodeMain(CodeWorkspace& workspace, QWidget* parent)
    : KitWidget(parent), m_workspace(workspace), m_column(new QVBoxLayout(this)),
      m_problem(new StripFrame(StripFrame::Rule::none, 12, this)),
      m_problemText(new StyledLabel(
          QString(), GSFont::small, [](const Look& look) { return themeRed(look.theme); }, m_problem)),
      m_notice(makeNotice()), m_cleanup(new CleanupOffer(workspace, this)), m_tabBar(new TabBar(workspace, this)),
      m_file(new QWidget(this)), m_fileColumn(new QVBoxLayout(m_file)), m_header(new CodeFileHeader(workspace, m_file)),
      m_headerRule(new Hairline(Qt::Horizontal, m_file)), m_bodies(new QStackedWidget(m_file)),
      m_empty(new QWidget(m_bodies)), m_note(new FilePreview(QString(), QString(), m_bodies)),
      m_editor(new DiffEditor(m_bodies)), m_markdown(new MarkdownView(m_bodies))
{
    setObjectName(QStringLiteral("codeMain"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_problemText->setWrapping(0);
    m_problem->row().addWidget(m_problemText, 1);
    for (QWidget* strip : std::initializer_list<QWidget*>{m_problem, m_notice, m_cleanup, m_tabBar})
        m_column->addWidget(strip);
    m_column->addWidget(m_file, 1);

    m_fileColumn->setContentsMargins(0, 0, 0, 0);
    m_fileColumn->setSpacing(0);
    m_fileColumn->addWidget(m_header);
    m_fileColumn->addWidget(m_headerRule);
    // When the terminals leave the file little height, its body gives way
    // and scrolls; the header above it keeps its lines whole.
    m_bodies->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_fileColumn->addWidget(m_bodies, 1);
    for (QWidget* body : std::initializer_list<QWidget*>{m_empty, m_note, m_editor, m_markdown})
        m_bodies->addWidget(body);

    const auto show = [this] { refresh(); };
    connect(&workspace, &CodeWorkspace::problemChanged, this, show);
    connect(&workspace, &CodeWorkspace::noticeChanged, this, show);
    connect(&workspace, &CodeWorkspace::repositoryChanged, this, show);
    connect(&workspace, &CodeWorkspace::rendersMarkdownChanged, this, show);
    connect(&workspace.branchWork(), &BranchWork::progressChanged, this, show);
    connect(&workspace.languageTools(), &LanguageTools::answerChanged, this, show);
    connect(&workspace.checkoutScan(), &CheckoutScan::scanChanged, this, show);
    connect(&workspace.layout(), &CodeLayout::changed, this, show);
    connect(&workspace.openTabs(), &OpenTabs::changed, this, show);
    connect(&workspace.openTabs(), &OpenTabs::selectedPathChanged, this, show);
    refresh();
}

StripFrame* CodeMain::makeNotice()
{
    auto* strip = new StripFrame(StripFrame::Rule::below, 12, this);
    m_noticeText = new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::ink2), strip);
    m_noticeText->setWrapping(0);
    auto* connections =
        new QuietButton(QStringLiteral("Open Settings \u25B8 Connections"), GSFont::small, std::nullopt, strip);
    connections->setObjectName(QStringLiteral("noticeOpenConnections"));
    connect(connections, &QuietButton::clicked, this, [this] {
        m_workspace.dismissNotice();
        if (openConnections)
            openConnections();
    });
    m_noticeConnections = connections;
    auto* ok = new QuietButton(QStringLiteral("OK"), GSFont::small, std::nullopt, strip);
    connect(ok, &QuietButton::clicked, this, [this] { m_workspace.dismissNotice(); });
    strip->row().addWidget(m_noticeText, 1, Qt::AlignTop);
    strip->row().addWidget(connections, 0, Qt::AlignTop);
    strip->row().addWidget(ok, 0, Qt::AlignTop);
    return strip;
}

QList<QWidget*> CodeMain::shownStrips() const
{
    QList<QWidget*> shown;
    for (int index = 0; index < m_column->count(); ++index)
        if (QWidget* each = m_column->itemAt(index)->widget(); each && each != m_file && !each->isHidden())
            shown.append(each);
    return shown;
}

void CodeMain::setOpener(AddressOpener opener)
{
    m_editor->setOpenLink([opener](const QUrl& url) { opener.open(url); });
    m_markdown->setOpener(std::move(opener));
}

QWidget* CodeMain::bodyWidget() const
{
    return m_bodies->currentWidget();
}

StyledLabel& CodeMain::note() const
{
    return *m_note->message();
}

std::optional<QString> CodeMain::repositoryName() const
{
    if (const std::optional<CodeRepoLink> link = m_workspace.repositories().currentRepo())
        return link->name;
    if (const std::optional<QString>& checkout = m_workspace.checkout())
        return QFileInfo(*checkout).fileName();
    return std::nullopt;
}

void CodeMain::refresh()
{
    const std::optional<QString>& problem = m_workspace.problem();
    m_problem->setVisible(problem.has_value());
    m_problemText->setText(problem.value_or(QString()));
    const std::optional<QString>& notice = m_workspace.notice();
    m_notice->setVisible(notice.has_value());
    m_noticeText->setText(notice.value_or(QString()));
    m_noticeConnections->setVisible(m_workspace.noticeLead() == WorkspaceMessages::Lead::connections);
    m_cleanup->setVisible(m_workspace.branchWork().cleanup().has_value());
    m_cleanup->refresh();
    refreshQuestion();
    m_tabBar->setVisible(!m_workspace.openTabs().tabs().isEmpty());
    watchSelected();
    refreshFile();
}

void CodeMain::refreshQuestion()
{
    const std::optional<QString> name = repositoryName();
    const bool asks = name && m_workspace.languageTools().isWanted();
    if (asks && m_question && m_questionName == *name)
        return;
    // Its own button may be what answered, so it goes once that click is
    // over.
    if (m_question) {
        m_column->removeWidget(m_question);
        m_question->hide();
        m_question->deleteLater();
        m_question = nullptr;
    }
    if (!asks)
        return;
    m_questionName = *name;
    m_question = new LanguageToolsQuestion(
        *name, [this](LanguageTrust::Answer answer) { m_workspace.languageTools().setAnswer(answer); }, this);
    // Under the file, not above the tabs: it comes a moment after a file
    // opens, and the tab strip and the text must not move under the pointer.
    m_column->addWidget(m_question);
    m_question->show();
}

void CodeMain::watchSelected()
{
    OpenFile* selected = m_workspace.openTabs().selectedTab();
    if (selected == m_watched)
        return;
    if (m_watched)
        disconnect(m_watched, nullptr, this, nullptr);
    m_watched = selected;
    // The selected file's own changes (an outside change, an answer to the
    // editor) show at once; other tabs' wait for their turn.
    if (selected)
        connect(selected, &OpenFile::changed, this, [this] { refresh(); });
}

void CodeMain::refreshFile()
{
    OpenFile* tab = m_workspace.openTabs().selectedTab();
    m_header->setVisible(tab != nullptr);
    m_headerRule->setVisible(tab != nullptr);

    const std::optional<OutsideChange> outside = tab ? tab->document().outside : std::nullopt;
    if (outside && !m_banner) {
        m_banner = new OutsideChangeBanner(m_workspace, *outside, m_file);
        m_fileColumn->insertWidget(m_fileColumn->indexOf(m_bodies), m_banner);
    } else if (outside) {
        m_banner->setOutside(*outside);
    }
    if (m_banner)
        m_banner->setVisible(outside.has_value());

    showBody(CodeBodyChoice::of(m_workspace), tab);
}

void CodeMain::showBody(const CodeBodyChoice& choice, OpenFile* tab)
{
    m_body = choice;
    switch (choice.kind) {
    case CodeBodyChoice::Kind::empty:
        m_bodies->setCurrentWidget(m_empty);
        return;
    case CodeBodyChoice::Kind::note:
        m_note->message()->setText(choice.text);
        m_bodies->setCurrentWidget(m_note);
        return;
    case CodeBodyChoice::Kind::editor:
        // One place for every tab's editor: switching shows the tab's own,
        // made when first needed, with its scroll and undo kept.
        m_editor->setEditor(tab->editor(), editorStyle(),
                            m_workspace.layout().flag(CodeLayout::Flag::wraps) ? Wrapping::on : Wrapping::off);
        m_bodies->setCurrentWidget(m_editor);
        return;
    case CodeBodyChoice::Kind::preview:
        // The preview reads a file again only when it is pointed at another.
        if (!m_preview) {
            m_preview = new FilePreview(QString(), QString(), m_bodies);
            m_bodies->addWidget(m_preview);
        }
        m_preview->setFile(choice.text, tab->document().unreadable.value_or(QString()));
        m_bodies->setCurrentWidget(m_preview);
        return;
    case CodeBodyChoice::Kind::markdown:
        m_markdown->setText(choice.text);
        m_bodies->setCurrentWidget(m_markdown);
        return;
    }
}

const DiffEditorStyle& CodeMain::editorStyle()
{
    const Look look = this->look();
    if (m_styleLook != look) {
        m_style = DiffEditorStyle::standard(look.theme, look.palette, look.textScale);
        m_styleLook = look;
    }
    return m_style;
}

bool CodeMain::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType()) {
        refreshFile();
        update();
    }
    return handled;
}

void CodeMain::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.panel);
}

#include "moc_code_main.cpp"
