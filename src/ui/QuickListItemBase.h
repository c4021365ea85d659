#pragma once

#include <QObject>
#include <QString>

// A row of a QuickListModel: an object with four flags that QML binds to.
// The program owns every item; the QML engine never deletes one.
class QuickListItemBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isChecked READ isChecked WRITE setIsChecked NOTIFY isCheckedChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setIsSelected NOTIFY isSelectedChanged)
    Q_PROPERTY(bool isVisible READ isVisible WRITE setIsVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(bool isAlternate READ isAlternate WRITE setIsAlternate NOTIFY isAlternateChanged)
public:
    explicit QuickListItemBase(QObject* parent = nullptr);

    bool isChecked() const { return checked; }
    bool isSelected() const { return selected; }
    bool isVisible() const { return visible; }
    bool isAlternate() const { return alternate; }

    // Whether the item is kept by a search for key; every item is in the base.
    virtual bool match(const QString& key);

public slots:
    // These announce a change only; setIsVisible announces every write.
    void setIsChecked(bool value);
    void setIsSelected(bool value);
    void setIsVisible(bool value);
    void setIsAlternate(bool value);

signals:
    void isCheckedChanged(bool value);
    void isSelectedChanged(bool value);
    void isVisibleChanged(bool value);
    void isAlternateChanged(bool value);

private:
    bool checked = false;
    bool selected = false;
    bool visible = true;
    bool alternate = false;
};
