#pragma once

#include <mutex>

class QObject;

// An object of the GUI thread that lives as long as the process. Calls that a
// job hands to the GUI thread are posted to it rather than to the application
// object: a job may still be posting while the application object is being
// destroyed, and a post to it then reads freed memory.
class GuiThreadAnchor
{
public:
    // Null until the first application object was made.
    static QObject* get();

    // Held by a job thread for the length of one post to the anchor. A post
    // wakes the GUI thread's event dispatcher, which the application frees as
    // it ends: once the application has begun to end no post is let in, and
    // the ending waits for the posts already under way.
    class PostWindow
    {
    public:
        PostWindow();
        PostWindow(const PostWindow&) = delete;
        PostWindow& operator=(const PostWindow&) = delete;
        // Whether the application still takes posts.
        bool open() const { return open_; }

    private:
        std::unique_lock<std::mutex> lock_;
        bool open_ = false;
    };
};
