#include "ui/outside_text.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace {

// Stands in for the widget's own tooltip handling only where its text would
// be read as markup; other tooltips show exactly as before.
class TipGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        const QString text = widget->toolTip();
        if (text.isEmpty() || !Qt::mightBeRichText(text))
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), OutsideText::tip(text), widget, QRect(),
                           widget->toolTipDuration());
        return true;
    }
};

} // namespace

void OutsideText::plain(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
    if (auto* informative = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
}

QString OutsideText::tip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text) : text;
}

void OutsideText::installTips()
{
    static const bool installed = [] {
        qApp->installEventFilter(new TipGuard(qApp));
        return true;
    }();
    Q_UNUSED(installed);
}
