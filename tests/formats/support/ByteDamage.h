#pragma once
// A change made to a file's bytes, as a column of a data table of damaged files.

#include <QByteArray>
#include <QMetaType>

#include <functional>

Q_DECLARE_METATYPE(std::function<void(QByteArray&)>)
