/*
 * Turns four setting texts into ready-to-use values, with a built-in default for a text that does
 * not parse. defaults and fromSettings both end in fromTexts, so the same checks hold for each
 * source. The fallback is made value by value: a malformed key does not discard a valid IV beside
 * it.
 */
#include "formats/ZelDlpSecrets.h"

#include <QString>
#include <QStringList>

#include "settings/ConfigSet.h"

const char* const ZelDlpSecrets::kKeySetting = "zeldlpCipherKey";
const char* const ZelDlpSecrets::kIvSetting = "zeldlpCipherIv";
const char* const ZelDlpSecrets::kScramblerSetting = "zeldlpScramblerWords";
const char* const ZelDlpSecrets::kNoticeSetting = "zeldlpNotice";

namespace {

const char kDefaultKeyHex[] = "5a3c91e07b264fd8a1c3e5970b2d4f6813579bdf02468ace9d7c5b3a1f0e2d4c";
const char kDefaultIvHex[] = "c6a4e2f0193b5d7f28ae4c6b0d9f1e37";
const char kDefaultScramblerWords[] = "2c9d6b35,0e1f3a5b,6f4a7c15,1b873593,"
                                      "5bd1e995,cc9e2d51,0fffffc5,85ebca6b,"
                                      "3c6ef372,9e3779b1,27d4eb2f,a54ff53a";
const char kDefaultNoticeText[] =
    "This slice file was written for resin printers. Its layer data and print settings are "
    "stored in the layout of this file family; edit them only with software that writes the "
    "same layout, or the printer may refuse the file or print it wrongly.";

// Cuts or fills with spaces to exactly kNoticeSize, so the built-in text can change its length
// without breaking the fixed size.
QByteArray paddedNotice(QByteArray text)
{
    text = text.left(ZelDlpSecrets::kNoticeSize);
    text.append(QByteArray(ZelDlpSecrets::kNoticeSize - text.size(), ' '));
    return text;
}

QByteArray hexOfSize(const QString& hex, int size, const char* fallback)
{
    const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
    // fromHex skips characters that are not hex digits, so the size alone would let a text with
    // stray characters through. Turning the bytes back into hex and comparing catches them;
    // upper-case digits are still accepted.
    if (bytes.size() == size && bytes.toHex() == hex.toLatin1().toLower())
        return bytes;
    return QByteArray::fromHex(fallback);
}

bool parseScramblerWords(const QString& text, ZelDlpSecrets::ScramblerWords& out)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 12)
        return false;
    // Parsed into a local array first, so out stays untouched when a word fails.
    uint32_t words[12];
    for (int i = 0; i < 12; ++i) {
        bool ok = false;
        // Spaces around a word are allowed; a value wider than 32 bits clears ok.
        words[i] = parts[i].trimmed().toUInt(&ok, 16);
        if (!ok)
            return false;
    }
    // The divisor of the phz variant must not be 0.
    if (words[6] == 0)
        return false;
    // The order is that of the members of ScramblerWords, four words each for vxr, phz and fdg,
    // which makes words[6] the phzKeyDivisor.
    out = {words[0], words[1], words[2], words[3], words[4],  words[5],
           words[6], words[7], words[8], words[9], words[10], words[11]};
    return true;
}

} // namespace

ZelDlpSecrets ZelDlpSecrets::fromTexts(const QString& keyHex, const QString& ivHex,
                                       const QString& scramblerWords, const QString& notice)
{
    ZelDlpSecrets s;
    s.cipherKey = hexOfSize(keyHex, kKeySize, kDefaultKeyHex);
    s.cipherIv = hexOfSize(ivHex, kIvSize, kDefaultIvHex);
    if (!parseScramblerWords(scramblerWords, s.scrambler))
        parseScramblerWords(QString::fromLatin1(kDefaultScramblerWords), s.scrambler);
    const QByteArray noticeBytes = notice.toUtf8();
    // Measured in UTF-8 bytes, so 320 characters with one accented letter among them are too long
    // and give the default.
    s.notice = noticeBytes.size() == kNoticeSize ? noticeBytes : paddedNotice(kDefaultNoticeText);
    return s;
}

ZelDlpSecrets ZelDlpSecrets::defaults()
{
    return fromTexts(QString::fromLatin1(kDefaultKeyHex), QString::fromLatin1(kDefaultIvHex),
                     QString::fromLatin1(kDefaultScramblerWords), QString());
}

ZelDlpSecrets ZelDlpSecrets::fromSettings(const ConfigSet& settings)
{
    return fromTexts(settings.getGlobalConfParaS(kKeySetting, kDefaultKeyHex),
                     settings.getGlobalConfParaS(kIvSetting, kDefaultIvHex),
                     settings.getGlobalConfParaS(kScramblerSetting, kDefaultScramblerWords),
                     settings.getGlobalConfParaS(kNoticeSetting, QString()));
}
