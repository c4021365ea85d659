#pragma once

#include <unistd.h>

// While it lives, the whole process acts as the account "nobody", so that a
// test run as root sees what the files' modes allow a user. The super-user's
// id stays saved and comes back when it goes. Tests skip when acting() is
// false (a root that cannot give its rights away). Run as a plain user, the
// process keeps its own account, which the modes already bind.
class ActingAsNobody
{
public:
    ActingAsNobody()
    {
        if (::geteuid() != 0) {
            acting_ = true;
            return;
        }
        dropped_ = ::setresgid(nobody, nobody, 0) == 0 && ::setresuid(nobody, nobody, 0) == 0;
        acting_ = dropped_;
        if (!dropped_)
            restore();
    }
    ~ActingAsNobody()
    {
        if (dropped_)
            restore();
    }
    ActingAsNobody(const ActingAsNobody&) = delete;
    ActingAsNobody& operator=(const ActingAsNobody&) = delete;

    bool acting() const { return acting_; }

private:
    static constexpr unsigned nobody = 65534;
    static void restore()
    {
        (void)::setresuid(0, 0, 0);
        (void)::setresgid(0, 0, 0);
    }
    bool acting_ = false;
    bool dropped_ = false;
};
