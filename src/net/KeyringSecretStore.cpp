#include "net/KeyringSecretStore.h"

#include <qt5keychain/keychain.h>

const char* const KeyringSecretStore::service = "VOLMIRAX web services";

AccountSecretStore::~AccountSecretStore() = default;

std::shared_ptr<AccountSecretStore> AccountSecretStore::keyring()
{
    return std::make_shared<KeyringSecretStore>();
}

void KeyringSecretStore::read(const QString& key, ReadDone done)
{
    auto* job = new QKeychain::ReadPasswordJob(QLatin1String(service));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    QObject::connect(job, &QKeychain::Job::finished, [done](QKeychain::Job* finished) {
        auto* reading = static_cast<QKeychain::ReadPasswordJob*>(finished);
        const bool found = reading->error() == QKeychain::NoError;
        done(found, found ? reading->textData() : QString());
    });
    job->start();
}

void KeyringSecretStore::write(const QString& key, const QString& secret, WriteDone done)
{
    auto* job = new QKeychain::WritePasswordJob(QLatin1String(service));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(secret);
    QObject::connect(job, &QKeychain::Job::finished,
                     [done](QKeychain::Job* finished) { done(finished->error() == QKeychain::NoError); });
    job->start();
}

void KeyringSecretStore::remove(const QString& key)
{
    auto* job = new QKeychain::DeletePasswordJob(QLatin1String(service));
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->start();
}
