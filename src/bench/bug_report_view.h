#pragma once

#include <QPointer>
#include <QWidget>

class AccentButton;
class AppWide;
class BugReport;
class ContactClient;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QShortcut;
class QuietButton;
class QuietScroll;
class StyledLabel;

// The "Report a Bug" window's content: the form (what went wrong, who to reply
// to when not signed in, whether this run's log goes along, a preview of what
// is sent) and, once sent, the thank-you. It shows a BugReport and forwards
// what the user does to it.
class BugReportView : public QWidget {
    Q_OBJECT

public:
    explicit BugReportView(BugReport& report, QWidget* parent = nullptr);

    // The one "Report a Bug" window, made and shown on first use and brought
    // forward after that; closing it drops what was typed. `client` must live
    // as long as the application, so a send under way ends even after the
    // window closed.
    static BugReportView* open(AppWide& wide, ContactClient& client);

    BugReport& report() const { return m_report; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* buildForm();
    QWidget* buildThanks();
    void present();
    void restyle();
    void fitContent();

    BugReport& m_report;
    QWidget* m_form = nullptr;
    QWidget* m_thanks = nullptr;
    QPlainTextEdit* m_description = nullptr;
    StyledLabel* m_count = nullptr;
    QWidget* m_sender = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_email = nullptr;
    QCheckBox* m_includesLog = nullptr;
    QuietScroll* m_preview = nullptr;
    QLabel* m_previewText = nullptr;
    StyledLabel* m_problem = nullptr;
    QuietButton* m_toggle = nullptr;
    AccentButton* m_send = nullptr;
    StyledLabel* m_thanksText = nullptr;
    QShortcut* m_done = nullptr;
    bool m_focusedOnce = false;
};
