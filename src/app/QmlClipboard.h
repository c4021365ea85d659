#pragma once

#include <QObject>
#include <QString>

class QClipboard;

// The system clipboard for QML. Nothing creates or registers one yet; an
// embedding that wants it makes it after the application object exists.
class QmlClipboard : public QObject
{
    Q_OBJECT
public:
    explicit QmlClipboard(QObject* parent = nullptr);

    // The standard clipboard, not the selection.
    Q_INVOKABLE QString getText() const;
    Q_INVOKABLE void setText(QString str);

private:
    QClipboard* clipboard;
};
