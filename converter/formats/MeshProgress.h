#pragma once
// Progress reports and cancel polls of one mesh read or write. The no-op
// callback objects are recognised and never called, so passing them costs
// nothing per facet or line.

class StatusFunc;
class CancelFunc;

class MeshProgress {
public:
    MeshProgress(StatusFunc* status, CancelFunc* cancel);

    // Reports the whole percentage when the fraction has grown by more than
    // 0.01 since the last report.
    void update(double fraction);
    void report(int percent);
    bool cancelled();

private:
    StatusFunc* status_;
    CancelFunc* cancel_;
    double last_fraction_ = 0.0;
};
