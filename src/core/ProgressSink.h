#pragma once

// Where long work reports how far it got (0..1). Jobs are progress sinks;
// the mesh code below the job queue reports through this interface.
class ProgressSink
{
public:
    virtual ~ProgressSink() = default;
    virtual void setProgress(float value) = 0;
};
