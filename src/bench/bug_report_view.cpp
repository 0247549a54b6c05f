/*
 * Shows the bug report as two bodies in one view, a form and a thank-you, of which one is visible
 * at a time. Edits go straight to the BugReport, and its changed() signal brings them back through
 * present(), which sets the widgets from the report's state and then refits the height. The view
 * itself keeps no copy of the report's rules: whether Send is enabled, the count and the preview
 * are asked for anew each time. open() builds the report and the view together and puts them in a
 * single shared window.
 */
#include "bench/bug_report_view.h"

#include "account/supabase_auth.h"
#include "app/app_wide.h"
#include "app/diagnostics.h"
#include "bench/bug_report.h"
#include "bench/single_window.h"
#include "ui/accent_button.h"
#include "ui/gs_font_modifier.h"
#include "ui/hairline.h"
#include "ui/look_scope.h"
#include "ui/quiet_button.h"
#include "ui/quiet_scroll.h"
#include "ui/styled_label.h"
#include "ui/sunk_text_edit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int bugReportMinimumWidth = 480;
constexpr int bugReportMinimumHeight = 420;

// The column takes over the field through its layout, so the caller keeps only a pointer to use.
// The field's own frame is off because the hairline below stands in for it.
QWidget* bugReportSenderColumn(const QString& label, QLineEdit* field)
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(new StyledLabel(label, GSFont::label, StyledLabel::role(&Palette::dim)));
    field->setFrame(false);
    layout->addWidget(field);
    layout->addSpacing(1);
    layout->addWidget(new Hairline(Qt::Horizontal));
    return column;
}

QHBoxLayout* bugReportActionRow(QWidget* parent)
{
    auto* row = new QHBoxLayout(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    return row;
}

} // namespace

BugReportView::BugReportView(BugReport& report, QWidget* parent) : QWidget(parent), m_report(report)
{
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 36, 28, 24);
    layout->setSpacing(16);
    layout->addWidget(new StyledLabel(QStringLiteral("REPORT A BUG"), GSFont::label, StyledLabel::role(&Palette::dim)));
    m_form = buildForm();
    m_thanks = buildThanks();
    // The window is never narrower or lower than this, nor than what the
    // form needs at the current text scale.
    layout->addWidget(m_form, 1);
    layout->addWidget(m_thanks, 1);
    // 56 is the left and right margins of 28 each, so a body of at least 424 makes a view of at
    // least 480. A change to the margins above has to be followed here.
    for (QWidget* body : {m_form, m_thanks})
        body->setMinimumSize(bugReportMinimumWidth - 56, bugReportMinimumHeight - 120);

    // Return and the keypad's Enter are different keys to Qt, so each gets its own shortcut.
    for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* send = new QShortcut(keys, this);
        connect(send, &QShortcut::activated, this, [this] {
            // After a successful send the description is still in the report and canSend() can
            // still hold, so without this test the shortcut would send the same report again from
            // the thank-you.
            if (!m_report.sentTo())
                m_report.send();
        });
    }
    // Plain Return closes the window, so present() enables this only once the report is sent;
    // while the form shows, Return belongs to the text box and the fields.
    m_done = new QShortcut(QKeySequence(Qt::Key_Return), this);
    connect(m_done, &QShortcut::activated, this, [this] { window()->close(); });

    // present() touches the widgets of both bodies and m_done, so it may run only after all of
    // them are made.
    connect(&m_report, &BugReport::changed, this, &BugReportView::present);
    restyle();
    present();
}

QWidget* BugReportView::buildForm()
{
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    auto* intro = new StyledLabel(QStringLiteral("What went wrong, and what were you doing when it did? It goes to "
                                                 "the people who make Tavrin, and the reply comes by email."),
                                  GSFont::small, StyledLabel::role(&Palette::dim));
    intro->setWrapping(0);
    layout->addWidget(intro);

    m_description = new SunkTextEdit;
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setAccessibleName(QStringLiteral("What went wrong"));
    m_description->setPlaceholderText(QStringLiteral("I dragged a task onto Friday and it went back to Monday\u2026"));
    m_description->setMinimumHeight(160);
    // textChanged also fires when present() sets the text. That ends there, since setDescription()
    // ignores a text equal to the one it has.
    connect(m_description, &QPlainTextEdit::textChanged, this,
            [this] { m_report.setDescription(m_description->toPlainText()); });
    layout->addWidget(m_description, 1);

    m_count = new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::dim));
    m_count->setObjectName(QStringLiteral("characterCount"));
    layout->addWidget(m_count);

    m_sender = new QWidget;
    auto* sender = new QHBoxLayout(m_sender);
    sender->setContentsMargins(0, 0, 0, 0);
    sender->setSpacing(16);
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_name->setPlaceholderText(QStringLiteral("Your name"));
    m_email = new QLineEdit;
    m_email->setObjectName(QStringLiteral("email"));
    m_email->setPlaceholderText(QStringLiteral("you@example.com"));
    sender->addWidget(bugReportSenderColumn(QStringLiteral("NAME"), m_name), 1);
    sender->addWidget(bugReportSenderColumn(QStringLiteral("EMAIL, FOR THE REPLY"), m_email), 1);
    // textEdited fires for the user's typing only. present() doesn't write these two back, so the
    // fields are where a name or address on screen comes from.
    connect(m_name, &QLineEdit::textEdited, &m_report, &BugReport::setName);
    connect(m_email, &QLineEdit::textEdited, &m_report, &BugReport::setEmail);
    connect(m_name, &QLineEdit::returnPressed, m_email, [this] { m_email->setFocus(); });
    layout->addWidget(m_sender);

    auto* logOption = new QWidget;
    auto* logLayout = new QVBoxLayout(logOption);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->setSpacing(6);
    m_includesLog = new QCheckBox(QStringLiteral("Send this run's log with it"));
    m_includesLog->setObjectName(QStringLiteral("includesLog"));
    // The box starts unticked while the report starts with the log included. The first present()
    // ticks it, and the toggled signal that follows changes nothing in the report.
    connect(m_includesLog, &QCheckBox::toggled, &m_report, &BugReport::setIncludesLog);
    logLayout->addWidget(m_includesLog);
    // "The last two hours" is BugReport::logLookBackSeconds, 7,200 seconds, in words; the two must
    // change together.
    auto* note = new StyledLabel(
        QStringLiteral("The log says what Tavrin has done in the last two hours \u2014 the names of projects and "
                       "files can be in it, but not what's in them. Which Tavrin and Linux you're on goes either "
                       "way."),
        GSFont::small, StyledLabel::role(&Palette::dim));
    note->setWrapping(0);
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(20, 0, 0, 0);
    indented->addWidget(note);
    logLayout->addLayout(indented);
    layout->addWidget(logOption);

    m_preview = new QuietScroll;
    m_preview->setObjectName(QStringLiteral("preview"));
    // The fixed height keeps a text of up to 10,000 units from pushing up the height that
    // fitContent() asks for; the rest is scrolled to.
    m_preview->setFixedHeight(180);
    m_previewText = new QLabel;
    // Left to itself a QLabel guesses the format, and a description or log line with tags in it
    // could be shown as rich text instead of as it is sent.
    m_previewText->setTextFormat(Qt::PlainText);
    m_previewText->setWordWrap(true);
    m_previewText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_previewText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_previewText->setContentsMargins(10, 10, 10, 10);
    m_preview->setContent(m_previewText);
    layout->addWidget(m_preview);

    m_problem = new StyledLabel(QString(), GSFont::small, StyledLabel::role(&Palette::danger));
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWrapping(0);
    layout->addWidget(m_problem);

    auto* actions = new QWidget;
    auto* row = bugReportActionRow(actions);
    m_toggle = new QuietButton(QStringLiteral("See what's sent"), GSFont::small);
    m_toggle->setObjectName(QStringLiteral("previewToggle"));
    connect(m_toggle, &QuietButton::clicked, this, [this] { m_report.setShowsMessage(!m_report.showsMessage()); });
    auto* cancel = new QuietButton(QStringLiteral("Cancel"), GSFont::small);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QuietButton::clicked, this, [this] { window()->close(); });
    m_send = new AccentButton(QStringLiteral("Send"), GSFont::buttonSmall, 16, 8, 5);
    m_send->setObjectName(QStringLiteral("send"));
    // No test of sentTo() is needed as with the shortcut, because the form holding this button is
    // hidden once a report is sent.
    connect(m_send, &AccentButton::clicked, &m_report, &BugReport::send);
    row->addWidget(m_toggle);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(m_send);
    layout->addWidget(actions);
    return form;
}

QWidget* BugReportView::buildThanks()
{
    auto* thanks = new QWidget;
    auto* layout = new QVBoxLayout(thanks);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    m_thanksText = new StyledLabel(QString(), GSFont::body, StyledLabel::role(&Palette::ink));
    m_thanksText->setObjectName(QStringLiteral("thanks"));
    m_thanksText->setWrapping(0);
    layout->addWidget(m_thanksText);
    auto* actions = new QWidget;
    auto* row = bugReportActionRow(actions);
    auto* another = new QuietButton(QStringLiteral("Report another"), GSFont::small);
    another->setObjectName(QStringLiteral("reportAnother"));
    connect(another, &QuietButton::clicked, this, [this] {
        // This emits changed() at once, so present() has brought the form back, with the box
        // emptied, before the focus is given.
        m_report.reportAnother();
        m_description->setFocus();
    });
    auto* done = new AccentButton(QStringLiteral("Done"), GSFont::buttonSmall, 16, 8, 5);
    done->setObjectName(QStringLiteral("done"));
    connect(done, &AccentButton::clicked, this, [this] { window()->close(); });
    row->addWidget(another);
    row->addStretch(1);
    row->addWidget(done);
    layout->addWidget(actions);
    layout->addStretch(1);
    return thanks;
}

// Safe to run any number of times: it sets widgets from the report and leaves the report's values
// as they are. Setting a widget may fire its signal, but the value sent back is the one the report
// already holds.
void BugReportView::present()
{
    const bool sent = m_report.sentTo().has_value();
    m_form->setVisible(!sent);
    m_thanks->setVisible(sent);
    m_done->setEnabled(sent);
    if (sent)
        m_thanksText->setText(
            QStringLiteral("Sent \u2014 thank you. A reply, if it needs one, goes to %1.").arg(*m_report.sentTo()));

    // While the user types the two texts are equal and the box is left alone; setPlainText() would
    // throw the cursor to the start and drop the undo history. They differ after reportAnother(),
    // which empties the box here.
    if (m_description->toPlainText() != m_report.description())
        m_description->setPlainText(m_report.description());
    const std::optional<qsizetype> count = m_report.characterCount();
    m_count->setVisible(count.has_value());
    if (count) {
        m_count->setText(QStringLiteral("%1 of %2 characters").arg(*count).arg(BugReport::descriptionLimit));
        // 8,701 to 9,200 characters show in the dim colour; "9201 of 9200 characters" shows in the
        // danger colour, and canSend() refuses from the same length on.
        m_count->setColour(StyledLabel::role(*count > BugReport::descriptionLimit ? &Palette::danger : &Palette::dim));
    }
    m_sender->setVisible(!m_report.isSignedIn());
    m_includesLog->setChecked(m_report.includesLog());
    // The text is composed only while the preview is open, since this runs on every keystroke and
    // message() goes through the log lines. A hidden preview may hold an old text, replaced here
    // when it is opened.
    m_preview->setVisible(m_report.showsMessage());
    if (m_report.showsMessage())
        m_previewText->setText(m_report.message());
    m_problem->setVisible(m_report.problem().has_value());
    m_problem->setText(m_report.problem().value_or(QString()));
    m_toggle->setTitle(m_report.showsMessage() ? QStringLiteral("Hide what's sent")
                                               : QStringLiteral("See what's sent"));
    m_send->setTitle(m_report.isSending() ? QStringLiteral("Sending\u2026") : QStringLiteral("Send"));
    m_send->setEnabled(m_report.canSend());
    // Last, because the texts and visibilities set above decide how much height is needed.
    fitContent();
}

void BugReportView::fitContent()
{
    // Wrapped texts need more lines as the text grows or the window narrows;
    // the window never gets lower than its content then needs.
    const int needed = layout()->totalHeightForWidth(width());
    // A layout with no height that depends on width gives -1, which is passed over. Raising the
    // minimum can resize the view and lead back here through resizeEvent(); the width is then the
    // same, so the second pass finds nothing to change. The minimum also falls again when less is
    // needed.
    if (needed > 0 && needed != minimumHeight())
        setMinimumHeight(needed);
}

void BugReportView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitContent();
}

void BugReportView::restyle()
{
    const Look look = LookScope::of(this);
    // A reference into the local `look`, so it is good only within this method.
    const Palette& palette = look.palette;
    const QFont body = GSFontModifier{GSFont::body, look.textScale}.font();
    for (QLineEdit* field : {m_name, m_email}) {
        field->setFont(body);
        field->setStyleSheet(
            QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; }").arg(palette.ink2.name()));
    }
    m_includesLog->setFont(body);
    m_previewText->setFont(GSFontModifier{GSFont::small, look.textScale}.font());
    m_previewText->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(palette.ink2.name()));
    // The selector names the class so that the border stays on the scroll box; a bare rule would
    // reach the label inside it as well.
    m_preview->setStyleSheet(
        QStringLiteral("QuietScroll { border: 1px solid %1; border-radius: 6px; }").arg(palette.rule.name()));
}

bool BugReportView::event(QEvent* event)
{
    if (event->type() == LookScope::changeEventType())
        restyle();
    return QWidget::event(event);
}

void BugReportView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown more than once. Later shows leave the focus where it was and don't
    // read the log again.
    if (m_focusedOnce)
        return;
    m_focusedOnce = true;
    m_description->setFocus();
    // Read early so that the preview has lines to show; send() takes its own fresh reading.
    m_report.loadLog();
}

BugReportView* BugReportView::open(AppWide& wide, ContactClient& client)
{
    // The QPointer turns null when the view is destroyed, so a stale view is never reached through
    // it.
    static QPointer<BugReportView> shared;
    const auto make = [&wide, &client] {
        // Made without a parent, because the view's constructor needs the report first; the view
        // takes ownership below. `wide` and `client` are held by reference and must outlive both.
        // The log reader captures nothing, as it runs on a background thread.
        auto* report = new BugReport(wide, client, Diagnostics::versionLine(),
                                     [] { return Diagnostics::recentLog(BugReport::logLookBackSeconds); });
        // Done before the view exists, so its first present() already knows whether to ask for a
        // name and address. With no account the report stays signed out and asks for both.
        if (SupabaseAuth* account = wide.account())
            report->followAccount(*account);
        auto* view = new BugReportView(*report);
        report->setParent(view);
        return view;
    };
    return SingleWindow::open(shared, make, QStringLiteral("Report a Bug"), QSize(560, 520), wide);
}

#include "moc_bug_report_view.cpp"
