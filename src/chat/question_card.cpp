#include "chat/question_card.h"

#include "chat/question_option.h"
#include "ui/accent_button.h"
#include "ui/outline_button.h"
#include "ui/quiet_scroll.h"
#include "ui/rounded_field.h"
#include "ui/styled_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int questionInset = 14;

// A scroll view that asks for its content's height and never grows past it,
// while it can be squeezed below it.
class QuestionList : public QuietScroll {
public:
    using QuietScroll::QuietScroll;

    QSize sizeHint() const override
    {
        const QWidget* content = widget();
        const int height = content ? content->heightForWidth(viewport()->width()) : 0;
        return {QuietScroll::sizeHint().width(), std::max(0, height)};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QuietScroll::resizeEvent(event);
        fit();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            fit();
        return QuietScroll::eventFilter(watched, event);
    }

public:
    void fit()
    {
        if (!widget())
            return;
        const int height = widget()->heightForWidth(viewport()->width());
        if (height > 0 && height != maximumHeight()) {
            setMaximumHeight(height);
            updateGeometry();
        }
    }
};

} // namespace

QuestionCard::QuestionCard(QList<AgentQuestion> questions, QWidget* parent)
    : KitWidget(parent), m_answers(std::move(questions)),
      m_skip(new OutlineButton(u"Skip"_s, GSFont::buttonSmall, 10, 4, 5)),
      m_answer(new AccentButton(u"Answer"_s, GSFont::buttonSmall, 10, 4, 5))
{
    setObjectName(u"questionCard"_s);
    auto* content = new QWidget;
    auto* blocks = new QVBoxLayout(content);
    blocks->setContentsMargins(questionInset, questionInset, questionInset, questionInset);
    blocks->setSpacing(14);
    for (int index = 0; index < m_answers.questions().size(); ++index)
        blocks->addWidget(questionBlock(index));

    blocks->addStretch(1);
    auto* list = new QuestionList;
    list->setContent(content);
    content->installEventFilter(list);
    list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    m_skip->setToolTip(u"Leave it unanswered — Claude carries on without"_s);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(questionInset, 0, questionInset, questionInset);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_skip);
    buttons->addWidget(m_answer);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(list, 1);
    column->addLayout(buttons);

    // The keyboard that reaches the card starts on its first choice.
    if (!m_options.isEmpty() && !m_options.first().isEmpty())
        setFocusProxy(m_options.first().first());
    else if (!m_fields.isEmpty())
        setFocusProxy(m_fields.first());
    else
        setFocusProxy(m_answer);
    connect(m_skip, &OutlineButton::clicked, this, [this] { Q_EMIT replied(std::nullopt); });
    connect(m_answer, &AccentButton::clicked, this, &QuestionCard::submit);
    showState();
}

QWidget* QuestionCard::questionBlock(int index)
{
    const AgentQuestion& question = m_answers.questions().at(index);
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (question.header && !question.header->isEmpty())
        column->addWidget(new StyledLabel(question.header->toUpper(), GSFont::label, StyledLabel::role(&Palette::dim)));
    auto* text = new StyledLabel(question.question, GSFont::strong, StyledLabel::role(&Palette::ink));
    text->setWrapping(0);
    column->addWidget(text);

    QList<QuestionOption*> rows;
    const auto mark =
        QuestionAnswers::allowsSeveral(question) ? QuestionOption::Mark::square : QuestionOption::Mark::round;
    for (const AgentOption& option : question.options) {
        auto* row = new QuestionOption(option.label, option.description, mark);
        connect(row, &QuestionOption::clicked, this, [this, index, row] { toggle(index, row); });
        column->addWidget(row);
        rows << row;
    }
    m_options << rows;

    auto* own = new RoundedField(
        u"Something else…"_s, {.ground = &Palette::sunk, .radius = 5, .padding = {8, 6, 8, 6}, .font = GSFont::body});
    own->field()->setAccessibleName(u"Something else"_s);
    connect(own->field(), &QLineEdit::textEdited, this, [this, index](const QString& typed) {
        m_answers.setTyped(m_answers.questions().at(index), typed);
        showState();
    });
    connect(own->field(), &QLineEdit::returnPressed, this, &QuestionCard::submit);
    column->addWidget(own);
    m_fields << own;
    return block;
}

void QuestionCard::toggle(int question, QuestionOption* option)
{
    const std::optional<QuestionAnswers::Answers> now =
        m_answers.toggle(m_answers.questions().at(question), option->label());
    showState();
    if (now)
        Q_EMIT replied(now);
}

void QuestionCard::submit()
{
    if (const std::optional<QuestionAnswers::Answers> answers = m_answers.answers())
        Q_EMIT replied(answers);
}

void QuestionCard::showState()
{
    // Questions with one text share their picks, so every row is shown anew.
    for (int index = 0; index < m_options.size(); ++index) {
        const AgentQuestion& question = m_answers.questions().at(index);
        for (QuestionOption* row : m_options.at(index))
            row->setPicked(m_answers.isPicked(question, row->label()));
        const QString typed = m_answers.typed(question);
        if (m_fields.at(index)->field()->text() != typed)
            m_fields.at(index)->field()->setText(typed);
    }
    m_answer->setEnabled(m_answers.answers().has_value());
}

void QuestionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), look().palette.col);
}

#include "moc_question_card.cpp"
