#include "loose/loose_file_header.h"

#include "loose/loose_file.h"
#include "platform/counted_text.h"
#include "platform/home_shortened.h"
#include "screenkit/change_step_button.h"
#include "screenkit/change_stepper.h"
#include "screenkit/file_notes.h"
#include "screenkit/issue_status_button.h"
#include "ui/gs_font.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QMenu>

namespace {

const GSFont headerPath = GSFontStyles::semiStyle(14, GSFont::TextStyle::body);
const GSFont headerSmall = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);

} // namespace

QString LooseFileHeader::statusLine(const LooseFile& file)
{
    const QString place = QStringLiteral("not in a repository");
    if (file.unreadable())
        return place;
    QStringList items{place};
    if (file.hunkCount() > 0) {
        items.append(countedPlace(file.hunkCount(), file.currentHunk(), u"change", u"changes") +
                     QStringLiteral(" since saved"));
    }
    if (file.isDirty())
        items.append(QStringLiteral("edited"));
    return items.join(QStringLiteral(" · "));
}

QString LooseFileHeader::folderLine(const LooseFile& file)
{
    return homeShortened(QFileInfo(file.path()).path());
}

LooseFileHeader::LooseFileHeader(LooseFile& file, QWidget* parent)
    : FileHeaderFrame(parent), m_file(file), m_left(new QWidget(this)),
      m_folder(new StyledLabel(folderLine(file), headerPath, StyledLabel::role(&Palette::ink), m_left)),
      m_status(new StyledLabel(QString(), headerSmall, StyledLabel::role(&Palette::dim), m_left)),
      m_notes(new FileNotes(m_left)), m_stepper(new ChangeStepper(this))
{
    auto* left = new QVBoxLayout(m_left);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(3);
    m_folder->setElide(Qt::ElideLeft);
    m_folder->setObjectName(QStringLiteral("folderLine"));
    m_folder->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_folder, &QWidget::customContextMenuRequested, this, &LooseFileHeader::folderMenu);
    left->addWidget(m_folder);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_status->setElide(Qt::ElideRight);
    row->addWidget(m_status);
    row->addWidget(m_notes);
    row->addStretch(1);
    left->addLayout(row);

    connect(&m_notes->issues(), &IssueStatusButton::clicked, &file, &LooseFile::showNextIssue);
    connect(&m_notes->syntaxOnly(), &QuietButton::clicked, &file, &LooseFile::retryLanguage);
    connect(m_stepper, &ChangeStepper::stepped, this, &LooseFileHeader::stepped);
    setParts(m_left, m_stepper, Qt::AlignLeft);
    refresh();
}

IssueStatusButton& LooseFileHeader::issueStatus() const
{
    return m_notes->issues();
}

ChangeStepButton& LooseFileHeader::previous() const
{
    return m_stepper->previous();
}

ChangeStepButton& LooseFileHeader::next() const
{
    return m_stepper->next();
}

void LooseFileHeader::refresh()
{
    m_status->setText(statusLine(m_file));
    m_notes->setState({.issues = m_file.issues(),
                       .moreIssues = m_file.moreIssues(),
                       .issueSource = m_file.issueSource(),
                       .checkNote = m_file.checkNote(),
                       .isFetchingServer = m_file.isFetchingServer(),
                       .serverNote = m_file.serverNote(),
                       .path = m_file.languageRoot().path});

    m_stepper->setHasChanges(m_file.hunkCount() > 0);
    arrange();
}

void LooseFileHeader::folderMenu(const QPoint& at)
{
    // Only a file some language server serves can run language tools.
    if (!LanguageServerSpec::matching(m_file.languageRoot().path))
        return;
    QMenu menu(this);
    QAction* run = menu.addAction(QStringLiteral("Run Language Tools Here"));
    run->setCheckable(true);
    run->setChecked(m_file.languageTools() == LanguageTrust::Answer::allowed);
    if (menu.exec(m_folder->mapToGlobal(at)) == run)
        m_file.answerLanguageTools(run->isChecked() ? LanguageTrust::Answer::allowed : LanguageTrust::Answer::refused);
}

#include "moc_loose_file_header.cpp"
