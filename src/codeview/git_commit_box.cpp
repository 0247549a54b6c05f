#include "codeview/git_commit_box.h"

#include "ui/accent_button.h"
#include "ui/growing_text_box.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int commitMostLines = 8;
constexpr double commitFieldRadius = 6;

} // namespace

GitCommitBox::GitCommitBox(QWidget* parent)
    : KitWidget(parent), m_field(new GrowingTextBox(commitMostLines)),
      m_button(new AccentButton(QStringLiteral("Commit"), GSFont::button, 14, 7, 6))
{
    setObjectName(QStringLiteral("gitCommitBox"));
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setAccessibleName(QStringLiteral("Commit message"));
    m_field->installEventFilter(this);

    auto* ground = new QVBoxLayout;
    ground->setContentsMargins(10, 8, 10, 8);
    ground->addWidget(m_field);
    auto* row = new QHBoxLayout;
    row->addWidget(m_button);
    row->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addLayout(ground);
    column->addLayout(row);

    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { Q_EMIT messageEdited(m_field->toPlainText()); });
    connect(m_button, &AccentButton::clicked, this, &GitCommitBox::commitAsked);
    restyle();
}

void GitCommitBox::showMessage(const QString& message)
{
    if (m_field->toPlainText() == message)
        return;
    const QSignalBlocker quiet(m_field);
    m_field->setPlainText(message);
    m_field->moveCursor(QTextCursor::End);
}

void GitCommitBox::showOffer(const std::optional<GitPanelTexts::CommitOffer>& offer, const QString& refusal,
                             Situation situation)
{
    m_offered = offer.has_value();
    m_button->setTitle(offer ? offer->title : QStringLiteral("Commit"));
    m_button->setToolTip(offer ? offer->help : refusal);
    m_button->setEnabled(offer && !situation.busy);
    m_field->setPlaceholderText(situation.mergeUnderWay
                                    ? QStringLiteral("Message — or leave it for git's merge message")
                                    : QStringLiteral("Message (Ctrl+Return to commit)"));
    m_field->fitLines();
}

void GitCommitBox::restyle()
{
    m_field->restyle(styled(GSFont::body).font(), look().palette);
}

bool GitCommitBox::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Polish)
        restyle();
    return handled;
}

bool GitCommitBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_field) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool isReturn = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Ctrl with any other modifiers commits; Return alone is the field's.
            if (isReturn && key->modifiers().testFlag(Qt::ControlModifier) && m_offered) {
                Q_EMIT commitAsked();
                return true;
            }
        }
    }
    return KitWidget::eventFilter(watched, event);
}

void GitCommitBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Palette& palette = look().palette;
    const QRectF ground = m_field->geometry().adjusted(-10, -8, 10, 8);
    KitPainting::fillRounded(painter, ground, commitFieldRadius, palette.sunk);
    QColor border = palette.rule;
    if (m_field->hasFocus()) {
        border = palette.accent;
        border.setAlphaF(0.6);
    }
    KitPainting::strokeRoundedInside(painter, ground, commitFieldRadius, border);
}

#include "moc_git_commit_box.cpp"
