#include "loose/loose_file_view.h"

#include "editor/diff_editor.h"
#include "editor/diff_editor_style.h"
#include "editor/diff_editor_view.h"
#include "editor/editor_command_anchor.h"
#include "editor/unified_text_view.h"
#include "loose/disk_change_banner.h"
#include "loose/loose_file.h"
#include "loose/loose_file_header.h"
#include "screenkit/file_preview.h"
#include "screenkit/language_tools_question.h"
#include "ui/command_keys.h"
#include "ui/gs_font.h"
#include "ui/hairline.h"
#include "ui/look_scope.h"
#include "ui/status_colors.h"
#include "ui/styled_label.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

LooseFileView::LooseFileView(LooseFile& file, QWidget* parent)
    : KitWidget(parent), m_file(file), m_column(new QVBoxLayout(this)), m_header(new LooseFileHeader(file, this)),
      m_anchor(new EditorCommandAnchor(&file, m_header)),
      m_problemLine(new QWidget(this)),
      m_problem(new StyledLabel(QString(), GSFontStyles::sansStyle(11, GSFont::TextStyle::caption),
                                [](const Look& look) { return themeRed(look.theme); }, m_problemLine))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_column->addWidget(m_header);
    m_column->addWidget(new Hairline(Qt::Horizontal, this));
    m_problem->setWrapping(0);
    auto* problemPadding = new QVBoxLayout(m_problemLine);
    problemPadding->setContentsMargins(20, 10, 20, 10);
    problemPadding->addWidget(m_problem);
    m_column->addWidget(m_problemLine);

    const bool editable = !file.unreadable();
    if (editable) {
        m_editor = new DiffEditor(this);
        m_column->addWidget(m_editor, 1);
    } else {
        // A file refused for its size, or gone since, is never previewed.
        const bool previews = !file.unreadable()->contains(QStringLiteral("MB")) && QFileInfo::exists(file.path());
        m_preview = new FilePreview(previews ? file.path() : QString(), *file.unreadable(), this);
        m_message = m_preview->message();
        m_column->addWidget(m_preview, 1);
    }

    connect(m_header, &LooseFileHeader::stepped, this, &LooseFileView::step);
    using CommandKeys::Command;
    for (const auto& [command, direction] : {std::pair{Command::previousChange, -1}, std::pair{Command::nextChange, 1}}) {
        auto* shortcut = new QShortcut(CommandKeys::keys(command), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, direction] { step(direction); });
    }
    connect(&file, &LooseFile::changed, this, &LooseFileView::refresh);
    // Back to the app after editing the file elsewhere shows the result at once.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_file.checkDisk();
    });
    refresh();
}

void LooseFileView::showEditor()
{
    if (!m_editor)
        return;
    const Look look = this->look();
    m_editor->setEditor(m_file.editor(), DiffEditorStyle::standard(look.theme, look.palette, look.textScale),
                        m_file.wraps() ? Wrapping::on : Wrapping::off);
}

void LooseFileView::step(int step)
{
    if (m_file.hunkCount() == 0)
        return;
    m_file.editor().stepHunk(step);
}

void LooseFileView::dropLine(QWidget*& line)
{
    // Its own button may be what asked for the change, so it goes once that
    // click is over.
    if (line) {
        m_column->removeWidget(line);
        line->hide();
        line->deleteLater();
    }
    line = nullptr;
}

// The editor follows the file's settings, Wrap Lines among them.
void LooseFileView::refresh()
{
    showEditor();
    m_header->refresh();
    // A failed save matters more than an answer that was not kept.
    const std::optional<QString>& problem = m_file.problem() ? m_file.problem() : m_file.answerProblem();
    m_problemLine->setVisible(problem.has_value());
    m_problem->setText(problem.value_or(QString()));

    const int bannerState = m_file.diskChange() ? int(*m_file.diskChange()) : -1;
    if (bannerState != m_bannerState) {
        dropLine(m_banner);
        if (m_file.diskChange()) {
            m_banner = new DiskChangeBanner(m_file, *m_file.diskChange(), this);
            m_column->insertWidget(m_column->indexOf(m_problemLine) + 1, m_banner);
        }
        m_bannerState = bannerState;
    }
    const bool asks = m_file.offersLanguageTools();
    if (asks != m_asks) {
        dropLine(m_question);
        if (asks) {
            m_question = new LanguageToolsQuestion(
                m_file.languageRoot().name,
                [this](LanguageTrust::Answer answer) { m_file.answerLanguageTools(answer); }, this);
            // Under the text, not above it: it comes a moment after the file
            // opens, and the text must not move under the pointer or the caret.
            m_column->addWidget(m_question);
        }
        m_asks = asks;
    }
    applyChrome();
}

void LooseFileView::applyChrome()
{
    QWidget* window = this->window();
    if (!window || window == this)
        return;
    window->setWindowModified(m_file.isDirty());
}

bool LooseFileView::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType()) {
        showEditor();
        update();
    }
    return handled;
}

void LooseFileView::showEvent(QShowEvent* event)
{
    KitWidget::showEvent(event);
    m_file.startWatching();
    m_file.setWantsLanguage(true);
    if (m_file.languageTools() == LanguageTrust::Answer::allowed)
        m_file.startLanguage();
    applyChrome();
    // Typing goes to the text at once.
    QTimer::singleShot(0, this, [this] {
        if (m_editor && m_editor->view() && m_editor->view()->window())
            m_editor->view()->textView().setFocus(Qt::OtherFocusReason);
    });
}

void LooseFileView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.panel);
    if (m_problemLine->isVisible())
        painter.fillRect(m_problemLine->geometry(), look().palette.sunk);
}

#include "moc_loose_file_view.cpp"
