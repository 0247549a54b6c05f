#include "tasks/column_head.h"

#include "screenkit/board_text.h"
#include "tasks/week_glyph_button.h"
#include "ui/font_faces.h"

#include <QHBoxLayout>

ColumnHead::ColumnHead(std::function<void()> add, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 10);
    row->setSpacing(8);
    m_title = new BoardText(QString(), GSFont::columnHeadSmall, &Palette::ink, this);
    // Where a narrow column cannot give the title its width, as at a large
    // text scale, the title narrows and wraps onto a second line: the head
    // grows rather than cutting off the title's end.
    QSizePolicy titlePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    titlePolicy.setHeightForWidth(true);
    m_title->setSizePolicy(titlePolicy);
    row->addWidget(m_title);
    m_count = new BoardText(QStringLiteral("0"), GSFont::mono, &Palette::dim, this);
    m_count->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(m_count);
    row->addStretch(1);
    if (add) {
        const GSFont plus{
            QString::fromLatin1(FontFaces::iconSolid), 10, false, 0, std::nullopt, GSFont::TextStyle::caption};
        m_add = new WeekGlyphButton(
            QString(QChar(0xF067)),
            {.font = plus, .side = 18, .colour = &Palette::dim, .hoverColour = &Palette::accent, .scales = false},
            this);
        m_add->setObjectName(QStringLiteral("addTask"));
        connect(m_add, &KitButton::clicked, this, std::move(add));
        row->addWidget(m_add);
    }
}

void ColumnHead::show(const QString& title, qsizetype count, Title look)
{
    m_marked = look == Title::marked;
    m_title->setText(title);
    m_title->setRole(m_marked ? &Palette::accent : &Palette::ink);
    m_count->setText(QString::number(count));
    if (m_add) {
        m_add->setToolTip(QStringLiteral("A new task for ") + capitalized(title));
        m_add->setAccessibleName(QStringLiteral("New task for ") + capitalized(title));
    }
}

QString ColumnHead::titleText() const
{
    return m_title->text();
}

QString ColumnHead::countText() const
{
    return m_count->text();
}

QString ColumnHead::capitalized(const QString& title)
{
    QString out = title.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = c.isSpace();
    }
    return out;
}

#include "moc_column_head.cpp"
