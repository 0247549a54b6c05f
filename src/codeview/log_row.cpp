/*
 * Builds one clickable commit row from three labels and paints its ground by whether the row is
 * the base. The texts are worked out once, in the constructor, against the `now` passed in, so the
 * age does not advance while the row lives. Of the row's own methods only setBase changes it
 * afterwards, keeping the id's colour, the accessible description and the painted ground in step.
 */
#include "codeview/log_row.h"

#include "codeview/panel_row_ground.h"
#include "model/relative_age.h"
#include "platform/calendar.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

LogRow::LogRow(const GitLogEntry& entry, const QDateTime& now, QWidget* parent)
    : KitButton(parent), m_entry(entry),
      m_id(new StyledLabel(shortID(entry.id), GSFont::mono, StyledLabel::role(&Palette::ink3))),
      m_headline(new StyledLabel(entry.headline, GSFont::bodyLines, StyledLabel::role(&Palette::ink))),
      m_byline(new StyledLabel(byline(entry, now), GSFont::monoTiny, StyledLabel::role(&Palette::dim)))
{
    setToolTip(QStringLiteral("Read everything since just before ") + shortID(entry.id));
    setAccessibleName(shortID(entry.id) + u' ' + entry.headline);
    m_headline->setWrapping(2);
    m_byline->setElide(Qt::ElideRight);
    m_id->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_headline->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The labels lie over the button, so they let mouse events fall through to it; otherwise a
    // press on the text would land on a label.
    for (StyledLabel* label : {m_id, m_headline, m_byline})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 9, 16, 9);
    column->setSpacing(3);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(m_id, 0, Qt::AlignTop);
    top->addWidget(m_headline, 1);
    column->addLayout(top);
    column->addWidget(m_byline);
    // An entry with neither author nor date gives an empty byline; hiding the label also spares
    // the column its line and the 3-pixel gap.
    m_byline->setVisible(!m_byline->text().isEmpty());
}

QString LogRow::shortID(const ObjectID& id)
{
    return id.hex().left(7);
}

QString LogRow::byline(const GitLogEntry& entry, const QDateTime& now)
{
    QStringList parts;
    if (!entry.author.isEmpty())
        parts.append(entry.author);
    if (entry.date)
        parts.append(relativeAge(*entry.date, now, Calendar::current()));
    return parts.join(QStringLiteral(" \u00B7 "));
}

void LogRow::setBase(bool isBase)
{
    if (isBase == m_isBase)
        return;
    m_isBase = isBase;
    m_id->setColour(StyledLabel::role(isBase ? &Palette::accent : &Palette::ink3));
    setAccessibleDescription(isBase ? QStringLiteral("the base") : QString());
    update();
}

void LogRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintPanelRowGround(painter, *this, m_isBase ? RowMark::marked : RowMark::none);
}

#include "moc_log_row.cpp"
