#pragma once

#include <QString>

#include <functional>
#include <memory>

// Where a remembered password is kept: the system keyring, or nowhere when
// there is none. Answers come back later, on the GUI thread.
class AccountSecretStore
{
public:
    using ReadDone = std::function<void(bool found, const QString& secret)>;
    using WriteDone = std::function<void(bool stored)>;

    virtual ~AccountSecretStore();
    virtual void read(const QString& key, ReadDone done) = 0;
    virtual void write(const QString& key, const QString& secret, WriteDone done) = 0;
    virtual void remove(const QString& key) = 0;

    // The system keyring.
    static std::shared_ptr<AccountSecretStore> keyring();
};
