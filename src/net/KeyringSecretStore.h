#pragma once

#include "net/AccountSecretStore.h"

// The system keyring (secret service or wallet) through the keychain
// library. Without a running keyring every call fails and nothing is kept.
class KeyringSecretStore : public AccountSecretStore
{
public:
    void read(const QString& key, ReadDone done) override;
    void write(const QString& key, const QString& secret, WriteDone done) override;
    void remove(const QString& key) override;

private:
    static const char* const service;
};
