#include "tasks/due_control.h"

#include "platform/calendar.h"
#include "tasks/choice_chips.h"
#include "ui/calendar_field.h"
#include "ui/gs_font.h"
#include "ui/kit_button.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPainter>

namespace {

const GSFont dueFieldStyle = GSFontStyles::monoStyle(10, GSFont::TextStyle::caption2);

// "✕" in the system font at 9, dim.
class DueClear : public KitButton {
public:
    explicit DueClear(QWidget* parent) : KitButton(parent)
    {
        setObjectName(QStringLiteral("dueClear"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const QSizeF size = KitPainting::textSize(glyph(), glyphFont());
        return {int(std::ceil(size.width())) + 4, int(std::ceil(size.height())) + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        KitPainting::drawText(painter, rect(), glyph(), glyphFont(), look().palette.dim);
    }

private:
    static QString glyph() { return QStringLiteral("✕"); }
    static QFont glyphFont()
    {
        QFont font;
        font.setPointSizeF(9);
        return font;
    }
};

// The local calendar day of a picked date, as the instant its day starts.
QDateTime startOfPickedDay(QDate date)
{
    return Calendar::current().startOfDay(QDateTime(date, QTime(12, 0)).toUTC());
}

} // namespace

DueControl::DueControl(QWidget* parent) : KitWidget(parent)
{
    setObjectName(QStringLiteral("dueControl"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_add = new ChoiceChips({{QStringLiteral("+ DUE"), [](const Look& look) { return look.palette.accent; }}}, this);
    m_add->setObjectName(QStringLiteral("addDue"));
    connect(m_add, &ChoiceChips::chosen, this, [this] {
        setDue(Calendar::current().startOfDay(QDateTime::currentDateTimeUtc()));
        Q_EMIT dueChanged(m_due);
    });
    row->addWidget(m_add);

    m_picked = new QWidget(this);
    auto* picked = new QHBoxLayout(m_picked);
    picked->setContentsMargins(0, 0, 0, 0);
    picked->setSpacing(5);
    m_field = new QDateEdit(m_picked);
    m_field->setObjectName(QStringLiteral("dueField"));
    CalendarField::install(*m_field);
    m_field->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    connect(m_field, &QDateEdit::userDateChanged, this, [this](QDate date) {
        m_due = startOfPickedDay(date);
        Q_EMIT dueChanged(m_due);
    });
    picked->addWidget(m_field);
    m_clear = new DueClear(m_picked);
    connect(static_cast<KitButton*>(m_clear), &KitButton::clicked, this, [this] {
        setDue(std::nullopt);
        Q_EMIT dueChanged(m_due);
    });
    picked->addWidget(m_clear);
    row->addWidget(m_picked);
    setDue(std::nullopt);
    applyLook();
}

void DueControl::setDue(const std::optional<QDateTime>& due)
{
    m_due = due;
    m_add->setVisible(!due);
    m_picked->setVisible(due.has_value());
    if (due) {
        const QSignalBlocker quiet(m_field);
        m_field->setDate(due->toLocalTime().date());
    }
}

bool DueControl::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        applyLook();
    return KitWidget::event(event);
}

void DueControl::applyLook()
{
    const Look current = look();
    m_field->setFont(styled(dueFieldStyle).font());
    QPalette colours = m_field->palette();
    colours.setColor(QPalette::Text, current.palette.ink);
    colours.setColor(QPalette::Base, current.palette.card);
    colours.setColor(QPalette::Button, current.palette.card);
    colours.setColor(QPalette::ButtonText, current.palette.ink);
    m_field->setPalette(colours);
}

SelectChip* DueControl::addChip() const
{
    return m_add->chip(0);
}

#include "moc_due_control.cpp"
