#pragma once

#include <QByteArray>

class QIODevice;
class SettingsCipher;

// The signature of the protected generation: the SHA-256 digest of the
// creation time (the first 8 bytes of the plain settings block),
// enciphered with the settings cipher.
namespace ZelDlpSignature {

QByteArray of(const QByteArray& plainSettings, const SettingsCipher& cipher);

// True when the file's stored signature equals the one its settings block
// gives. Every offset and size is taken from the protected head and must
// lie inside the file.
bool verify(QIODevice& file, const SettingsCipher& cipher);

} // namespace ZelDlpSignature
