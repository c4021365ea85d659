/*
 * Passes text to and from the application's clipboard, which Qt owns, so the pointer is never
 * deleted here.
 */
#include "app/QmlClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QmlClipboard::QmlClipboard(QObject* parent) : QObject(parent), clipboard(QGuiApplication::clipboard()) {}

QString QmlClipboard::getText() const
{
    return clipboard->text(QClipboard::Clipboard);
}

void QmlClipboard::setText(QString str)
{
    clipboard->setText(str, QClipboard::Clipboard);
}
