#pragma once

#include <QByteArray>
#include <array>
#include <cstdint>

class ConfigSet;

// The fixed values the slice-file family shares between every writer and
// reader: the settings-cipher key and IV, the layer-scrambler constants and
// the 320-byte notice. They are part of the file format, not secrets: anyone
// holding a file and this program can undo them, so they protect nothing.
// They live in settings (defaulting to the values below) so that nothing of
// the kind is built into the code paths that use them.
struct ZelDlpSecrets
{
    struct ScramblerWords
    {
        // vxr: A = layer x vxrLayerMul - vxrLayerAdd, B = key x vxrKeyMul - vxrKeyAdd
        uint32_t vxrLayerMul, vxrLayerAdd, vxrKeyMul, vxrKeyAdd;
        // phz: A = (layer ^ phzLayerMask) x phzLayerMul, B = (key % phzKeyDivisor) x phzKeyMul
        uint32_t phzLayerMask, phzLayerMul, phzKeyDivisor, phzKeyMul;
        // fdg: A = (layer ^ fdgLayerMask) x fdgLayerMul, B = (key + fdgKeyAdd) ^ fdgKeyMask
        uint32_t fdgLayerMask, fdgLayerMul, fdgKeyAdd, fdgKeyMask;
    };

    static constexpr int kKeySize = 32;
    static constexpr int kIvSize = 16;
    static constexpr int kNoticeSize = 320;

    QByteArray cipherKey; // 32 bytes
    QByteArray cipherIv;  // 16 bytes
    ScramblerWords scrambler{};
    QByteArray notice; // exactly 320 bytes

    static ZelDlpSecrets defaults();
    // The values stored in settings; a missing or malformed setting gives
    // its default. Read once at the start of a job: the result is a plain
    // value that pool threads may share.
    static ZelDlpSecrets fromSettings(const ConfigSet& settings);
    // The same parsing, from the texts of the four settings.
    static ZelDlpSecrets fromTexts(const QString& keyHex, const QString& ivHex,
                                   const QString& scramblerWords, const QString& notice);

    static const char* const kKeySetting;
    static const char* const kIvSetting;
    static const char* const kScramblerSetting;
    static const char* const kNoticeSetting;
};
