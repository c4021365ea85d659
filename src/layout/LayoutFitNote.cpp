#include "layout/LayoutFitNote.h"

#include "core/ViewStatePort.h"

QString LayoutFitNote::shown_;

void LayoutFitNote::report(const QString& note)
{
    ViewStatePort* view = ViewStatePort::instance();
    if (!note.isEmpty()) {
        shown_ = note;
        view->setProgressText(note);
        return;
    }
    // The window publishes the line's text as a property; a port without a
    // window has none, and nothing to take back.
    if (!shown_.isEmpty() && view->property("progressText").toString() == shown_)
        view->setProgressText(QString());
    shown_.clear();
}
