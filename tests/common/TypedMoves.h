#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

#include "core/Model.h"
#include "scene/LoadedFileListModel.h"
#include "tools/ToolsProxy.h"

// Gives one user input at every turn of the event loop once started, as a
// user editing while a job reads the model; the input is told how many came
// before it and this one. count() tells whether any input came at all.
class RepeatedInput
{
public:
    explicit RepeatedInput(std::function<void(int)> input)
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this, input] { input(++count_); });
    }

    void start() { timer_.start(); }
    void stop() { timer_.stop(); }
    int count() const { return count_; }

private:
    QTimer timer_;
    int count_ = 0;
};

// Types a new place for the shown model on one axis, between two values.
class TypedMoves : public RepeatedInput
{
public:
    TypedMoves(const QString& axis, double first, double second)
        : RepeatedInput([axis, first, second](int count) {
              const double value = count % 2 ? first : second;
              ToolsProxy::getInstance()->doOperation(QStringLiteral("transform"), axis, QString::number(value), false);
          })
    {
    }
};

// Clicks the eye of one model in the model list, hiding and showing it, as
// a user does while a job reads the scene.
class EyeClicks : public RepeatedInput
{
public:
    explicit EyeClicks(Model* model) : RepeatedInput(clickEyeOf_(model)) {}

private:
    static std::function<void(int)> clickEyeOf_(Model* model)
    {
        LoadedFileListModel* list = LoadedFileListModel::getInstance();
        list->doSyncWithModelset();
        return [list, model](int count) { list->setModelVisible(list->rowOfModel(model), count % 2 == 0); };
    }
};
