#pragma once

#include "ui/modal_shell.h"

#include <optional>

class AccentButton;
class QComboBox;
class QuietButton;
class StyledLabel;
class SunkTextEdit;
class SupabaseAuth;

// The support sheet: a message to the people who run Tavrin from the signed-in account: a topic,
// the text, and Send. The reply comes by e-mail to the account's address,
// which the sheet names once the message is taken. Sending is final for the
// sheet; a failure leaves the form as it was for another try. The sheet closes
// itself (Cancel, Done, Escape, the backdrop); a message on its way still
// arrives, since the request belongs to the sign-in, not to the sheet.
class TavrinSupportSheet : public ModalShell {
    Q_OBJECT
public:
    struct Topic {
        QString value;
        QString label;
    };
    static const QList<Topic>& topics();
    static constexpr double sheetWidth = 480;

    TavrinSupportSheet(QString email, SupabaseAuth& account, QWidget* parent);

    bool sent() const { return m_sent; }

Q_SIGNALS:
    // The sheet closed; it is deleted soon after.
    void finished();

private:
    void finish();
    void send();
    void refresh();

    QString m_email;
    SupabaseAuth& m_account;
    bool m_sending = false;
    bool m_sent = false;
    std::optional<QString> m_problem;

    QuietButton* m_leave;
    QWidget* m_form;
    QComboBox* m_topic;
    SunkTextEdit* m_message;
    StyledLabel* m_problemLine;
    StyledLabel* m_sentLine;
    AccentButton* m_send;
};
