/*
 * Thins progress fractions into percentage reports and polls for cancellation; null and no-op
 * callbacks are both stored as null, so one pointer test covers them.
 */
#include "formats/MeshProgress.h"

#include "formats/dummy_cancel_func.h"
#include "formats/dummy_status_func.h"

#include <typeinfo>

MeshProgress::MeshProgress(StatusFunc* status, CancelFunc* cancel)
    : status_(status && typeid(*status) != typeid(dummy_status_func) ? status : nullptr),
      cancel_(cancel && typeid(*cancel) != typeid(dummy_cancel_func) ? cancel : nullptr)
{
}

void MeshProgress::update(double fraction)
{
    // last_fraction_ moves only with a report, so small steps add up: 0.006 is silent, 0.012
    // reports 1.
    if (fraction - last_fraction_ > 0.01) {
        report(int(fraction * 100.0));
        last_fraction_ = fraction;
    }
}

void MeshProgress::report(int percent)
{
    if (status_) status_->call_progress(percent, status_->msg);
}

bool MeshProgress::cancelled()
{
    return cancel_ && cancel_->cancel_progress() != 0;
}
