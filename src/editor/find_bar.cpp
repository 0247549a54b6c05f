/*
 * Searches and replaces in an editor's text from a bar laid over it. No list of matches is kept:
 * the count, the steps and both replacements search the text anew, and the place among the matches
 * is read from the editor's selection. Typing, opening and closing pass the search string on to
 * the editor, which gets none while the bar is hidden. The bar also filters events: the editor's
 * to follow its width, and its fields' to take Escape and Shift+Return before they do.
 */
#include "editor/find_bar.h"

#include "editor/diff_editor_view.h"
#include "editor/search/style_search_field.h"
#include "editor/text_finder.h"
#include "editor/unified_text_view.h"
#include "ui/gs_font.h"
#include "ui/kit_painting.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/styled_label.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace {

const GSFont findBarFont = GSFontStyles::sansStyle(11, GSFont::TextStyle::caption);
const GSFont findFieldFont = GSFontStyles::sansStyle(12, GSFont::TextStyle::callout);
constexpr int findBarWidth = 420;
constexpr int findBarInset = 12;

} // namespace

FindBar& FindBar::of(DiffEditorView& editor)
{
    // The editor's direct children are the only record of the bar, so it must stay a direct child
    // of its editor to be found again.
    if (auto* bar = editor.findChild<FindBar*>(QString(), Qt::FindDirectChildrenOnly))
        return *bar;
    return *new FindBar(editor);
}

FindBar::FindBar(DiffEditorView& editor)
    : KitWidget(&editor), m_editor(editor), m_find(new QLineEdit(this)), m_replaceRow(new QWidget(this)),
      m_replace(new QLineEdit(m_replaceRow)),
      m_count(new StyledLabel(QString(), findBarFont, StyledLabel::role(&Palette::dim), this))
{
    setObjectName(QStringLiteral("findBar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    auto* findRow = new QHBoxLayout;
    findRow->setSpacing(8);
    m_find->setPlaceholderText(QStringLiteral("Find"));
    m_find->setFrame(false);
    findRow->addWidget(m_find, 1);
    findRow->addWidget(m_count);
    auto* previous = new QuietButton(QStringLiteral("Previous"), findBarFont, std::nullopt, this);
    auto* next = new QuietButton(QStringLiteral("Next"), findBarFont, std::nullopt, this);
    auto* done = new QuietButton(QStringLiteral("Done"), findBarFont, std::nullopt, this);
    findRow->addWidget(previous);
    findRow->addWidget(next);
    findRow->addWidget(done);
    column->addLayout(findRow);

    auto* replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->setSpacing(8);
    m_replace->setPlaceholderText(QStringLiteral("Replace"));
    m_replace->setFrame(false);
    replaceRow->addWidget(m_replace, 1);
    auto* replaceOne = new QuietButton(QStringLiteral("Replace"), findBarFont, std::nullopt, m_replaceRow);
    auto* replaceEvery = new QuietButton(QStringLiteral("All"), findBarFont, std::nullopt, m_replaceRow);
    replaceRow->addWidget(replaceOne);
    replaceRow->addWidget(replaceEvery);
    column->addWidget(m_replaceRow);
    m_replaceRow->hide();

    // Any change of the string, typed or set by `useSelection`, updates both the count and what
    // the editor marks.
    connect(m_find, &QLineEdit::textChanged, this, [this] {
        refreshCount();
        reportFind();
    });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { step(Toward::next); });
    connect(m_replace, &QLineEdit::returnPressed, this, &FindBar::replace);
    connect(previous, &QuietButton::clicked, this, [this] { step(Toward::previous); });
    connect(next, &QuietButton::clicked, this, [this] { step(Toward::next); });
    connect(done, &QuietButton::clicked, this, &FindBar::close);
    connect(replaceOne, &QuietButton::clicked, this, &FindBar::replace);
    connect(replaceEvery, &QuietButton::clicked, this, &FindBar::replaceAll);
    m_find->installEventFilter(this);
    m_replace->installEventFilter(this);
    editor.installEventFilter(this);
    // Hidden explicitly, so that showing the editor does not show the bar along with it; it waits
    // for `open`.
    hide();
}

bool FindBar::showsReplace() const
{
    // Asks for the row's own flag: `isVisible` would also be false whenever the bar around the row
    // is hidden.
    return !m_replaceRow->isHidden();
}

QList<TextRange> FindBar::matches() const
{
    return TextFinder::matches(m_editor.textView().text(), m_find->text());
}

TextRange FindBar::selection() const
{
    return m_editor.textView().buffer().selection().range();
}

QString FindBar::count() const
{
    if (m_find->text().isEmpty())
        return {};
    const QList<TextRange> found = matches();
    if (found.isEmpty())
        return QStringLiteral("Not found");
    // The selection must equal a match in both place and length. With matches of length 3 at 0, 10
    // and 20, selecting the one at 10 gives index 1 and "2 of 3", while a bare caret at 11 gives
    // "3 found".
    if (const qsizetype at = found.indexOf(selection()); at >= 0)
        return QStringLiteral("%1 of %2").arg(at + 1).arg(found.size());
    return QStringLiteral("%1 found").arg(found.size());
}

void FindBar::refreshCount()
{
    m_count->setText(count());
    update();
}

void FindBar::open(Rows rows)
{
    // The row is switched before `place`, because the bar's height comes from its layout. `show`
    // must come before `place` and `reportFind` too: both test `isHidden`, and would otherwise
    // reserve no space for the bar and report no string.
    m_replaceRow->setVisible(rows == Rows::withReplace);
    show();
    raise();
    place();
    m_find->setFocus(Qt::ShortcutFocusReason);
    m_find->selectAll();
    refreshCount();
    reportFind();
}

void FindBar::close()
{
    // Hidden first, so that `reportFind` passes no string. The clearance that `place` reserved
    // above the text is given back here.
    hide();
    m_editor.textView().setTopClearance(0);
    reportFind();
    m_editor.textView().setFocus(Qt::OtherFocusReason);
}

void FindBar::reportFind()
{
    // An empty field still passes a string, an empty one, as long as the bar shows.
    m_editor.setFindString(isHidden() ? std::nullopt : std::optional(m_find->text()));
}

void FindBar::step(Toward toward)
{
    const QList<TextRange> found = matches();
    const std::optional<qsizetype> at = TextFinder::step(found, selection(), toward);
    if (at) {
        const TextRange match = found[*at];
        m_editor.textView().select({match.location, match.end()});
        m_editor.textView().ensureVisible(match.location);
        m_editor.textView().keepClearOfTop();
    }
    // Counted after the selection has moved, since the count reads it; also refreshed when there
    // was no match to go to.
    refreshCount();
}

void FindBar::useSelection()
{
    const TextRange selected = selection();
    // A bare caret leaves the earlier search string as it was.
    if (selected.length > 0)
        m_find->setText(m_editor.textView().text().sliced(selected.location, selected.length));
    // `setText` signals a change only when the string differs, so the count is refreshed here for
    // a selection that holds the same string at another place.
    refreshCount();
}

void FindBar::replace()
{
    const TextRange selected = selection();
    // Edits only when the selection is exactly a match. Otherwise the call just steps, so a first
    // press selects a match and a second one replaces it.
    if (matches().contains(selected)) {
        const QString replacement = m_replace->text();
        // The caret goes behind the inserted text: a match at 10 replaced by 5 units leaves both
        // ends of the selection at 15, and the step below goes on from there.
        m_editor.textView().applyEdit(selected, replacement,
                                      {selected.location + replacement.size(), selected.location + replacement.size()},
                                      QStringLiteral("Replace"));
    }
    step(Toward::next);
}

void FindBar::replaceAll()
{
    const QList<TextRange> found = matches();
    if (found.isEmpty())
        return;
    QString text = m_editor.textView().text();
    // Goes from the last match to the first, because a replacement of another length moves
    // everything behind it. Front to back, growing the match at 0 by one unit would move the match
    // at 10 to 11, and its stored location would be wrong.
    for (auto match = found.rbegin(); match != found.rend(); ++match)
        text.replace(match->location, match->length, m_replace->text());
    m_editor.replaceText(text, QStringLiteral("Replace All"));
    refreshCount();
}

QSize FindBar::sizeHint() const
{
    // The width grows with the text scale, 420 at 1 and 630 at 1.5. The height leaves out the
    // replace row while that is hidden.
    return {int(findBarWidth * look().textScale), layout()->sizeHint().height()};
}

bool FindBar::event(QEvent* event)
{
    const bool handled = KitWidget::event(event);
    // Polish comes before the first showing and styles the fields once; later look changes style
    // them again. A new font can change the bar's height, so a visible bar is placed again.
    if (event->type() == LookScope::changeEventType() || event->type() == QEvent::Polish) {
        const Look shown = look();
        for (QLineEdit* field : {m_find, m_replace})
            styleSearchField(*field, GSFontModifier{findFieldFont, shown.textScale}.font(), shown.palette);
        if (isVisible())
            place();
    }
    return handled;
}

void FindBar::place()
{
    const QSize size = sizeHint();
    // Keeps 12 free at both sides. At scale 1 an editor 400 wide gets a bar of 376 starting at 12;
    // below 24 the width stops at 0 instead of turning negative.
    const int width = std::min(size.width(), std::max(0, m_editor.width() - 2 * findBarInset));
    setGeometry(m_editor.width() - width - findBarInset, findBarInset / 2, width, size.height());
    // The editor's resizes arrive while the bar is closed too, and must not reserve space for it
    // then.
    if (isHidden())
        return;
    // The text's first line shows below the bar rather than under it.
    UnifiedTextView& text = m_editor.textView();
    // `bottomLeft` lies on the bar's last row of pixels, hence the 1: a bar at 6 and 40 high ends
    // on row 45, and the first free row is 46. The point is mapped because the viewport may start
    // elsewhere than the editor.
    text.setTopClearance(text.viewport()->mapFrom(&m_editor, geometry().bottomLeft()).y() + 1);
    text.keepClearOfTop();
}

bool FindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_editor && event->type() == QEvent::Resize)
        place();
    if ((watched == m_find || watched == m_replace) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Taken here because `returnPressed` does not tell the modifiers and would step forwards.
        // Returning true keeps the key from the field, so that signal is not sent as well.
        if (watched == m_find && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers().testFlag(Qt::ShiftModifier)) {
            step(Toward::previous);
            return true;
        }
    }
    return KitWidget::eventFilter(watched, event);
}

void FindBar::paintEvent(QPaintEvent*)
{
    const Palette palette = look().palette;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KitPainting::fillRounded(painter, QRectF(rect()), 6, palette.card);
    KitPainting::strokeRoundedInside(painter, QRectF(rect()), 6, palette.rule);
    // The fields draw no ground of their own.
    for (const QLineEdit* field : {m_find, m_replace})
        if (field->isVisible())
            KitPainting::fillRounded(painter, QRectF(field->mapTo(this, QPoint(0, 0)), field->size()).adjusted(-4, -2, 4, 2),
                                     4, palette.sunk);
}

#include "moc_find_bar.cpp"
