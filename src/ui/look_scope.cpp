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
    // Every measure of a kit widget reads its look, up through a deep tree;
    // asking each widget for the property by name would search its class's
    // declared properties first, so only those that hold dynamic ones are asked.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (!w->dynamicPropertyNames().contains(lookProperty))
            continue;
        return w->property(lookProperty).value<Look>();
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
