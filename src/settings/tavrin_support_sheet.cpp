/*
 * Collects a topic and a message, sends them through TavrinClient, and swaps the form for a
 * confirmation line once the request succeeds. The state lives in m_sending, m_sent and m_problem:
 * send() and its reply callback change them and then call refresh(), which derives labels,
 * visibility and the Send button from them. Closing runs through finish(), which hides the sheet
 * and defers its deletion, so a reply may arrive when the sheet no longer exists.
 */
#include "settings/tavrin_support_sheet.h"

#include "account/tavrin_client.h"
#include "settings/body_control.h"
#include "settings/settings_text.h"
#include "ui/accent_button.h"
#include "ui/modal_field.h"
#include "ui/quiet_button.h"
#include "ui/sunk_text_edit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Where in the app a message was written, as the service files it.
const QString supportPath = QStringLiteral("tavrbench");
constexpr int messageHeight = 180;

} // namespace

// The list is built on the first call and handed out by reference from then on. The combo box is
// filled in this order, so the first entry is also the topic selected at the start.
const QList<TavrinSupportSheet::Topic>& TavrinSupportSheet::topics()
{
    static const QList<Topic> list{
        {QStringLiteral("general"), QStringLiteral("General")},
        {QStringLiteral("support"), QStringLiteral("Support")},
        {QStringLiteral("feedback"), QStringLiteral("Feedback")},
        {QStringLiteral("feature"), QStringLiteral("Request a feature")},
        {QStringLiteral("bug"), QStringLiteral("Bug report")},
        {QStringLiteral("billing"), QStringLiteral("Billing")},
        {QStringLiteral("partnership"), QStringLiteral("Partnership")},
    };
    return list;
}

// The account is kept by reference and has to outlive the sheet. The widgets are made without a
// parent and get one when they are placed in the header or a layout.
TavrinSupportSheet::TavrinSupportSheet(QString email, SupabaseAuth& account, QWidget* parent)
    : ModalShell(
          QStringLiteral("Support"), sheetWidth, [this] { finish(); }, parent),
      m_email(std::move(email)), m_account(account), m_leave(new QuietButton(QStringLiteral("Cancel"), GSFont::small)),
      m_form(new QWidget), m_topic(new BodyControl<QComboBox>), m_message(new SunkTextEdit),
      m_problemLine(SettingsText::note({}, StyledLabel::role(&Palette::danger))),
      m_sentLine(new StyledLabel(QString(), GSFont::body, StyledLabel::role(&Palette::ink))),
      m_send(SettingsText::accentButton(QStringLiteral("Send"), QStringLiteral("send")))
{
    setObjectName(QStringLiteral("support-sheet"));
    m_leave->setObjectName(QStringLiteral("leave"));
    connect(m_leave, &QuietButton::clicked, this, &ModalShell::dismiss);
    setHeader(m_leave);

    // The label is what the user reads and the value is stored as item data, so choosing "Bug
    // report" makes currentData() in send() return "bug".
    for (const Topic& topic : topics())
        m_topic->addItem(topic.label, topic.value);
    m_topic->setObjectName(QStringLiteral("topic"));
    m_topic->setAccessibleName(QStringLiteral("Topic"));
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setAccessibleName(QStringLiteral("Message"));
    m_message->setFixedHeight(messageHeight);
    m_problemLine->setObjectName(QStringLiteral("support-problem"));
    m_sentLine->setObjectName(QStringLiteral("sent"));
    m_sentLine->setWrapping(0);
    // Each edit runs refresh(), which is how Send becomes enabled with the first visible character
    // and disabled again when the text is cleared.
    connect(m_message, &QPlainTextEdit::textChanged, this, &TavrinSupportSheet::refresh);
    connect(m_send, &AccentButton::clicked, this, &TavrinSupportSheet::send);

    auto* sendRow = new QHBoxLayout;
    sendRow->addStretch(1);
    sendRow->addWidget(m_send);
    auto* form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(14);
    form->addWidget(new ModalField(QStringLiteral("Topic"), m_topic));
    form->addWidget(m_message);
    form->addWidget(m_problemLine);
    form->addLayout(sendRow);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    // The form and the confirmation share this column; refresh() shows one and hides the other
    // according to m_sent.
    column->addWidget(m_form);
    column->addWidget(m_sentLine);
    setContent(content);
    // Sets the starting state: nothing typed, so Send is disabled, and both the problem and the
    // confirmation line are hidden.
    refresh();
}

// deleteLater() keeps the object alive until control is back in the event loop, so finished() can
// still be emitted here and a directly connected handler can still read sent().
void TavrinSupportSheet::finish()
{
    hide();
    deleteLater();
    Q_EMIT finished();
}

void TavrinSupportSheet::send()
{
    // Guards against a second request while one is under way, and against a message of blanks
    // only: "  " trims to nothing and returns here.
    if (m_sending || m_message->toPlainText().trimmed().isEmpty())
        return;
    m_sending = true;
    // The problem of an earlier try is cleared before refresh(), so it does not stay on screen
    // while the new try runs.
    m_problem.reset();
    refresh();
    // What goes is what the form held when Send was pressed, the text as typed.
    const QString topic = m_topic->currentData().toString();
    const QString message = m_message->toPlainText();
    TavrinClient(m_account, m_account.transport())
        .contact(topic, message, supportPath, std::nullopt, &m_account,
                 [sheet = QPointer(this)](std::expected<void, SupabaseError> taken) {
                     // The QPointer turns null when the sheet is deleted during the request;
                     // without this check the lines below would write to freed memory.
                     if (!sheet)
                         return;
                     // Cleared on success and failure alike, since a failed try has to leave Send
                     // usable again.
                     sheet->m_sending = false;
                     if (taken) {
                         // Nothing sets m_sent back to false, so the form stays hidden for the
                         // rest of the sheet's life.
                         sheet->m_sent = true;
                         // The form is gone; the keyboard goes to the way out.
                         sheet->m_leave->setFocus(Qt::OtherFocusReason);
                     } else
                         sheet->m_problem = sheet->m_account.explain(taken.error());
                     sheet->refresh();
                 });
}

void TavrinSupportSheet::refresh()
{
    m_leave->setTitle(m_sent ? QStringLiteral("Done") : QStringLiteral("Cancel"));
    m_form->setVisible(!m_sent);
    m_sentLine->setVisible(m_sent);
    m_sentLine->setText(QStringLiteral("Sent. Replies go to %1.").arg(m_email));
    m_problemLine->setVisible(m_problem.has_value());
    m_problemLine->setText(m_problem.value_or(QString()));
    m_send->setTitle(m_sending ? QStringLiteral("Sending\u2026") : QStringLiteral("Send"));
    m_send->setEnabled(!m_sending && !m_message->toPlainText().trimmed().isEmpty());
}

#include "moc_tavrin_support_sheet.cpp"
