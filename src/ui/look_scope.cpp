#include "ui/look_scope.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace {

constexpr char lookProperty[] = "tavrinLook";

} // namespace

namespace LookScope {

Look of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(lookProperty);
        if (value.isValid())
            return value.value<Look>();
    }
    return Look{};
}

void set(QWidget* root, const Look& look)
{
    if (of(root) == look && root->property(lookProperty).isValid())
        return;
    root->setProperty(lookProperty, QVariant::fromValue(look));
    refresh(root);
}

void refresh(QWidget* root)
{
    QEvent changed(changeEventType());
    QCoreApplication::sendEvent(root, &changed);
    for (QWidget* child : root->findChildren<QWidget*>())
        QCoreApplication::sendEvent(child, &changed);
}

QEvent::Type changeEventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace LookScope
