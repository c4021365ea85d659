/*
 * Runs AES-256-CBC over whole 16-byte blocks through OpenSSL's EVP interface. Both in-place
 * directions share one routine that sets up a new context on each call, so no chaining state
 * passes from one call to the next. The buffer form pads a copy with zeros and then takes the same
 * path.
 */
#include "formats/SettingsCipher.h"

#include <openssl/evp.h>

#include <memory>

SettingsCipher::SettingsCipher(const QByteArray& key, const QByteArray& iv) : key(key), iv(iv) {}

bool SettingsCipher::run(char* data, int length, bool encrypt) const
{
    if (length < 0 || length % 16 != 0 || key.size() != 32 || iv.size() != 16)
        return false;
    if (length == 0)
        return true;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                         &EVP_CIPHER_CTX_free);
    if (!ctx)
        return false;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.constData());
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        return false;
    // The result goes to a scratch buffer first, so data keeps its old bytes when a later step
    // fails. With padding off, the output must come out exactly as long as the input.
    QByteArray out(length + 16, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    int tail = 0;
    if (EVP_CipherUpdate(ctx.get(), o, &written, reinterpret_cast<unsigned char*>(data), length) != 1
        || EVP_CipherFinal_ex(ctx.get(), o + written, &tail) != 1 || written + tail != length)
        return false;
    std::copy(out.constData(), out.constData() + length, data);
    return true;
}

bool SettingsCipher::encipher(char* data, int length) const { return run(data, length, true); }
bool SettingsCipher::decipher(char* data, int length) const { return run(data, length, false); }

QByteArray SettingsCipher::encryptBuffer(const char* source, int length) const
{
    if (length <= 0)
        return QByteArray();
    // Rounds up to whole blocks: lengths 1 and 16 give 16 bytes, 17 gives 32.
    QByteArray out(((length - 1) / 16) * 16 + 16, '\0');
    std::copy(source, source + length, out.data());
    if (!encipher(out.data(), out.size()))
        return QByteArray();
    return out;
}
