#pragma once

#include <QByteArray>

// AES-256-CBC without padding over whole 16-byte blocks, restarted from the
// same key and IV for every operation (as the file format requires).
class SettingsCipher
{
public:
    SettingsCipher(const QByteArray& key, const QByteArray& iv);

    // Both act in place on length bytes, which must be a multiple of 16;
    // false (data unchanged) otherwise or when the library fails.
    bool encipher(char* data, int length) const;
    bool decipher(char* data, int length) const;

    // source padded with zero bytes to ((length - 1) / 16) x 16 + 16 bytes,
    // then enciphered. An empty source gives an empty result.
    QByteArray encryptBuffer(const char* source, int length) const;

private:
    bool run(char* data, int length, bool encrypt) const;

    QByteArray key;
    QByteArray iv;
};
