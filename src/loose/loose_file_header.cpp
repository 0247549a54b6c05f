#include "loose/loose_file_header.h"

#include "loose/change_step_button.h"
#include "loose/issue_status_button.h"
#include "loose/loose_file.h"
#include "ui/gs_font.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QMenu>

namespace {

const GSFont headerPath = GSFontStyles::semiStyle(14, GSFont::TextStyle::body);
const GSFont headerSmall = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);
constexpr int headerSideMargin = 20;
constexpr int headerWideSpacing = 14;
constexpr int headerLeastGap = 12;

} // namespace

QString LooseFileHeader::statusLine(const LooseFile& file)
{
    const QString place = QStringLiteral("not in a repository");
    if (file.unreadable())
        return place;
    QStringList items{place};
    if (file.hunkCount() > 0) {
        QString changes = file.hunkCount() == 1 ? QStringLiteral("1 change since saved")
                                                : QString::number(file.hunkCount()) + QStringLiteral(" changes since saved");
        if (file.currentHunk())
            changes += QStringLiteral(", on ") + QString::number(*file.currentHunk() + 1);
        items.append(changes);
    }
    if (file.isDirty())
        items.append(QStringLiteral("edited"));
    return items.join(QStringLiteral(" · "));
}

QString LooseFileHeader::folderLine(const LooseFile& file)
{
    const QString folder = QFileInfo(file.path()).path();
    const QString home = QDir::homePath();
    if (folder == home)
        return QStringLiteral("~");
    if (folder.startsWith(home + u'/'))
        return u'~' + folder.sliced(home.size());
    return folder;
}

LooseFileHeader::LooseFileHeader(LooseFile& file, QWidget* parent)
    : KitWidget(parent), m_file(file), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)),
      m_left(new QWidget(this)),
      m_folder(new StyledLabel(folderLine(file), headerPath, StyledLabel::role(&Palette::ink), m_left)),
      m_status(new StyledLabel(QString(), headerSmall, StyledLabel::role(&Palette::dim), m_left)),
      m_issues(new IssueStatusButton(m_left)),
      m_notChecked(new StyledLabel(QStringLiteral("not checked"), headerSmall, StyledLabel::role(&Palette::dim), m_left)),
      m_fetching(new StyledLabel(QString(), headerSmall, StyledLabel::role(&Palette::dim), m_left)),
      m_syntaxOnly(new QuietButton(QStringLiteral("syntax only"), headerSmall, std::nullopt, m_left)),
      m_navigation(new QWidget(this)), m_previous(new ChangeStepButton(-1, m_navigation)),
      m_next(new ChangeStepButton(1, m_navigation))
{
    m_layout->setContentsMargins(headerSideMargin, 12, headerSideMargin, 12);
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
    row->addWidget(m_issues);
    row->addWidget(m_notChecked);
    row->addWidget(m_fetching);
    row->addWidget(m_syntaxOnly);
    row->addStretch(1);
    left->addLayout(row);

    auto* steps = new QHBoxLayout(m_navigation);
    steps->setContentsMargins(0, 0, 0, 0);
    steps->setSpacing(4);
    steps->addWidget(m_previous);
    steps->addWidget(m_next);
    m_navigation->setGraphicsEffect(new QGraphicsOpacityEffect(m_navigation));

    connect(m_issues, &IssueStatusButton::clicked, &file, &LooseFile::showNextIssue);
    connect(m_syntaxOnly, &QuietButton::clicked, &file, &LooseFile::retryLanguage);
    connect(m_previous, &ChangeStepButton::clicked, this, [this] { Q_EMIT stepped(-1); });
    connect(m_next, &ChangeStepButton::clicked, this, [this] { Q_EMIT stepped(1); });
    arrange();
    refresh();
}

void LooseFileHeader::refresh()
{
    m_status->setText(statusLine(m_file));
    const bool hasIssues = !m_file.issues().isEmpty();
    m_issues->setVisible(hasIssues);
    if (hasIssues)
        m_issues->setIssues(m_file.issues(), m_file.issuesFromServer());
    m_notChecked->setVisible(!hasIssues && m_file.checkNote());
    m_notChecked->setToolTip(m_file.checkNote().value_or(QString()));

    const auto match = LanguageServerSpec::matching(m_file.languageRoot().path);
    const bool fetching = m_file.isFetchingServer() && match;
    m_fetching->setVisible(fetching);
    if (fetching) {
        const QString name = match->spec->name;
        m_fetching->setText(QStringLiteral("getting ") + name + QStringLiteral("'s tools…"));
        m_fetching->setToolTip(QStringLiteral("Tavrin is fetching ") + name +
                               QStringLiteral("'s language server, this once. Type errors and completion start when "
                                              "it's here."));
    }
    m_syntaxOnly->setVisible(!fetching && m_file.serverNote());
    m_syntaxOnly->setToolTip(m_file.serverNote().value_or(QString()) + QStringLiteral("\n\nClick to try again."));

    const bool hasChanges = m_file.hunkCount() > 0;
    m_previous->setEnabled(hasChanges);
    m_next->setEnabled(hasChanges);
    static_cast<QGraphicsOpacityEffect*>(m_navigation->graphicsEffect())->setOpacity(hasChanges ? 1.0 : 0.4);
    arrange();
}

bool LooseFileHeader::isNarrow() const
{
    return m_layout->direction() == QBoxLayout::TopToBottom;
}

void LooseFileHeader::arrange()
{
    // Wide while the left column at its natural width, the least gap and the
    // buttons fit beside each other (the row's spacing is wider than the gap).
    const int needed = 2 * headerSideMargin + m_left->sizeHint().width() + std::max(headerLeastGap, headerWideSpacing) +
                       m_navigation->sizeHint().width();
    const bool narrow = width() > 0 && width() < needed;
    const QBoxLayout::Direction direction = narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    if (m_layout->count() > 0 && m_layout->direction() == direction)
        return;
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    m_layout->setDirection(direction);
    if (narrow) {
        m_layout->setSpacing(10);
        m_layout->addWidget(m_left);
        m_layout->addWidget(m_navigation, 0, Qt::AlignLeft);
    } else {
        m_layout->setSpacing(headerWideSpacing);
        m_layout->addWidget(m_left, 1, Qt::AlignVCenter);
        m_layout->addWidget(m_navigation, 0, Qt::AlignVCenter);
    }
}

void LooseFileHeader::resizeEvent(QResizeEvent* event)
{
    KitWidget::resizeEvent(event);
    arrange();
}

bool LooseFileHeader::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == QEvent::LayoutRequest)
        arrange();
    return handled;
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
        m_file.answerLanguageTools(run->isChecked());
}
