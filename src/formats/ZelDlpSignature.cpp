/*
 * Makes the signature from the first 8 settings bytes, and checks a file by making it again from
 * the settings stored there. verify finds the settings through head bytes 8 (offset) and 4 (size),
 * and the stored signature through 24 and 20. It deciphers the settings before it calls of, which
 * works on plain bytes.
 */
#include "formats/ZelDlpSignature.h"

#include "formats/SettingsCipher.h"
#include "formats/ZelDlpOpenFile.h"
#include "formats/ZelDlpRecord.h"
#include "formats/ZelDlpRecords.h"

#include <QCryptographicHash>
#include <QIODevice>

namespace ZelDlpSignature {

namespace {
const int kCreationTimeBytes = 8;

bool readAt(QIODevice& file, uint64_t offset, uint64_t size, QByteArray& out)
{
    if (!ZelDlpRecords::liesInFile(file, offset, size) || !file.seek(qint64(offset)))
        return false;
    out = file.read(qint64(size));
    return uint64_t(out.size()) == size;
}
} // namespace

QByteArray of(const QByteArray& plainSettings, const SettingsCipher& cipher)
{
    const QByteArray digest = QCryptographicHash::hash(plainSettings.left(kCreationTimeBytes), QCryptographicHash::Sha256);
    return cipher.encryptBuffer(digest.constData(), digest.size());
}

bool verify(QIODevice& file, const SettingsCipher& cipher)
{
    ZelDlpRecord head(ZelDlpOpenFile::kProtectedHeadSize);
    if (!file.isOpen() || !file.seek(0) || !head.readFrom(file))
        return false;
    QByteArray settings, stored;
    // Settings shorter than 8 bytes would not hold a whole creation time, so they fail here.
    if (!readAt(file, head.u64(8), head.u32(4), settings) || settings.size() < kCreationTimeBytes
        || !cipher.decipher(settings.data(), settings.size()))
        return false;
    if (!readAt(file, head.u64(24), head.u32(20), stored))
        return false;
    return stored == of(settings, cipher);
}

} // namespace ZelDlpSignature
