#pragma once

#include "ui/ModelFlagListModel.h"

// The models that go through automatic supports, each with a flag saying
// whether suspended-area detection treats it. The support preparation
// appends the models it takes, leaving support mode empties the list, and
// the detection takes the enabled names. One per process, made on first use.
class SuspendDetectModel : public ModelFlagListModel
{
    Q_OBJECT
public:
    static SuspendDetectModel* getInstance();

private:
    SuspendDetectModel() = default;
};
