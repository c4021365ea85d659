/*
 * Stores the flags of one row and emits the new value from each setter; the equality checks also
 * keep two-way bindings from looping.
 */
#include "ui/QuickListItemBase.h"

#include <QQmlEngine>

QuickListItemBase::QuickListItemBase(QObject* parent) : QObject(parent)
{
    // Without this the engine could take over a parentless item returned by an invokable method
    // and garbage-collect it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

bool QuickListItemBase::match(const QString&)
{
    return true;
}

void QuickListItemBase::setIsChecked(bool value)
{
    if (checked == value)
        return;
    checked = value;
    emit isCheckedChanged(value);
}

void QuickListItemBase::setIsSelected(bool value)
{
    if (selected == value)
        return;
    selected = value;
    emit isSelectedChanged(value);
}

void QuickListItemBase::setIsVisible(bool value)
{
    visible = value;
    emit isVisibleChanged(value);
}

void QuickListItemBase::setIsAlternate(bool value)
{
    if (alternate == value)
        return;
    alternate = value;
    emit isAlternateChanged(value);
}
