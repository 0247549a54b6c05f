/*
 * Builds the key guide's page once, in the constructor: a column per section and a row per
 * shortcut, all inside one scroll view. The rows come from KeyGuide::sections(), which does not
 * change while the process runs, so nothing here refreshes them. open() hands the shared pointer
 * and a maker to SingleWindow.
 */
#include "bench/key_guide_view.h"

#include "bench/key_guide.h"
#include "bench/single_window.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

const GSFont keyGuideTitle = GSFontStyles::monoStyle(9.5, GSFont::TextStyle::caption2, 0.09);
const GSFont keyGuideKeys = GSFontStyles::monoStyle(11, GSFont::TextStyle::caption);
const GSFont keyGuideDoes = GSFontStyles::sansStyle(12.5, GSFont::TextStyle::callout);

QWidget* keyGuideRow(const KeyGuide::Row& row)
{
    auto* widget = new QWidget;
    // Gives the row one name that joins its keys and what they do, since the two labels are
    // separate widgets.
    widget->setAccessibleName(row.keys + QStringLiteral(", ") + row.does);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Combinations named in words are long, so each of a row's combinations
    // gets a line of its own.
    QString stacked = row.keys;
    // Two spaces part combinations, while a single space may belong to one, so only the pair
    // becomes a line break: "A  B" turns into two lines.
    stacked.replace(QStringLiteral("  "), QString(QChar::LineSeparator));
    auto* keys = new StyledLabel(stacked, keyGuideKeys, StyledLabel::role(&Palette::ink));
    keys->setWrapping(0);
    // The same width in each row lines the descriptions up in one column.
    keys->setFixedWidth(KeyGuideView::keysWidth);
    auto* does = new StyledLabel(row.does, keyGuideDoes, StyledLabel::role(&Palette::ink2));
    does->setWrapping(0);
    layout->addWidget(keys, 0, Qt::AlignTop);
    layout->addWidget(does, 1, Qt::AlignTop);
    return widget;
}

} // namespace

KeyGuideView::KeyGuideView(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QuietScroll;
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(28, 36, 28, 28);
    stack->setSpacing(22);
    for (const KeyGuide::Section& section : KeyGuide::sections()) {
        auto* column = new QVBoxLayout;
        column->setSpacing(8);
        column->addWidget(new StyledLabel(section.title.toUpper(), keyGuideTitle, StyledLabel::role(&Palette::dim)));
        for (const KeyGuide::Row& row : section.rows)
            column->addWidget(keyGuideRow(row));
        stack->addLayout(column);
    }
    // Takes up the spare height, so a short guide stays at the top instead of spreading out.
    stack->addStretch(1);
    scroll->setContent(content);
}

KeyGuideView* KeyGuideView::open(AppWide& wide)
{
    // A QPointer turns null when the view is destroyed, so this static never points to a dead
    // window.
    static QPointer<KeyGuideView> shared;
    return SingleWindow::open(
        shared, [] { return new KeyGuideView; }, QStringLiteral("Keys"), QSize(620, 640), wide);
}

#include "moc_key_guide_view.cpp"
