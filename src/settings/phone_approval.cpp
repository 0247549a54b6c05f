#include "settings/phone_approval.h"

#include "relay/relay_devices.h"
#include "ui/gs_font.h"
#include "ui/gs_font_modifier.h"
#include "ui/look_scope.h"
#include "ui/outside_text.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The alert in the app's look and text scale, which a plain message box,
// standing alone over the app, would not take.
class LookingAlert : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == LookScope::changeEventType() || type == QEvent::Polish) {
            const Look look = LookScope::of(this);
            setFont(GSFontModifier{GSFont::body, look.textScale}.font());
            QPalette colours = palette();
            colours.setColor(QPalette::Window, look.palette.panel);
            colours.setColor(QPalette::WindowText, look.palette.ink);
            colours.setColor(QPalette::Button, look.palette.card);
            colours.setColor(QPalette::ButtonText, look.palette.ink);
            colours.setColor(QPalette::Text, look.palette.ink);
            setPalette(colours);
        }
        return QMessageBox::event(event);
    }
};

} // namespace

QMessageBox* PhoneApproval::ask(const MacLink::ApprovalAsk& ask, std::function<void(bool)> answer, QWidget* parent)
{
    auto* box = new LookingAlert(parent);
    box->setObjectName(QStringLiteral("phone-approval"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QStringLiteral("Allow a device"));
    box->setText(QStringLiteral("Allow “%1” to use this computer?").arg(ask.name));
    // The code's two groups stay on one line, as the phone shows them.
    QString details = QStringLiteral("This %1 is signed in to your Tavrin account and is asking to open and edit files in "
                                     "your checkouts, start their dev servers and run Claude here. Allow it only if you "
                                     "are setting it up now and it shows %2.")
                          .arg(ask.kind, QString(ask.code).replace(u' ', QChar::Nbsp));
    if (ask.note)
        details += QStringLiteral("\n\n") + *ask.note;
    box->setInformativeText(details);
    // The name is the device's own words: markup in it is shown as typed,
    // never drawn as what it describes.
    OutsideText::plain(*box);
    QPushButton* allow = box->addButton(QStringLiteral("Allow"), QMessageBox::AcceptRole);
    allow->setObjectName(QStringLiteral("allow-device"));
    QPushButton* decline = box->addButton(QStringLiteral("Don't Allow"), QMessageBox::RejectRole);
    decline->setObjectName(QStringLiteral("decline-device"));
    box->setDefaultButton(decline);
    box->setEscapeButton(decline);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, allow, answer = std::move(answer)] { answer(box->clickedButton() == allow); });
    box->show();
    box->raise();
    box->activateWindow();
    return box;
}
