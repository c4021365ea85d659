#pragma once

#include "formats/LayerScrambler.h"
#include "formats/SettingsCipher.h"
#include "formats/ZelDlpLayerCodec.h"
#include "formats/ZelDlpRecords.h"
#include "formats/ZelDlpSecrets.h"

#include <QBuffer>
#include <QFile>

#include <vector>

// Reads back what the writers of the family stored, straight from the
// bytes, so tests can check layouts and layer images without the reader.
struct SliceFileProbe
{
    QByteArray bytes;
    ZelDlpRecords records;
    QVector<ZelDlpRecord> definitions;
    bool isProtected = false;
    ZelDlpRecord protectedHead{40};
    ZelDlpRecord settings{288};
    QVector<ZelDlpRecord> table;
    QVector<ZelDlpRecord> layerRecords;
    ZelDlpSecrets secrets = ZelDlpSecrets::defaults();

    bool open(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        bytes = f.readAll();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        if (!records.head.readFrom(buffer))
            return false;
        const uint32_t magic = records.head.u32(0);
        if (magic == ZelDlpRecords::kMagicProtected)
            return openProtected_(buffer);
        const ZelDlpRecords::Variant v = ZelDlpRecords::variantForMagic(magic);
        if (v != ZelDlpRecords::Variant::None) {
            ZelDlpRecord head(ZelDlpRecords::variantHeadSize(v));
            buffer.seek(0);
            if (!head.readFrom(buffer))
                return false;
            records.takeVariantHead(v, head);
        } else if (!records.readPlainBlocks(buffer)) {
            return false;
        }
        return ZelDlpRecords::readDefinitions(buffer, records.head.u32(ZelDlpRecords::HeadDefinitions),
                                              qint64(layerCount()) * setCount(), definitions);
    }

    int layerCount() const
    {
        return int(isProtected ? settings.u32(64) : records.head.u32(ZelDlpRecords::HeadLayerCount));
    }
    int setCount() const { return isProtected ? 1 : int(records.head.u32(ZelDlpRecords::HeadSetCount)); }
    int width() const { return int(isProtected ? settings.u32(56) : records.head.u32(ZelDlpRecords::HeadResolutionX)); }
    int height() const { return int(isProtected ? settings.u32(60) : records.head.u32(ZelDlpRecords::HeadResolutionY)); }
    uint32_t key() const { return isProtected ? settings.u32(128) : records.head.u32(ZelDlpRecords::HeadKey); }
    uint32_t flags() const { return isProtected ? settings.u32(168) : records.slicer.u32(ZelDlpRecords::SlicerFlags); }

    // The stored data of one layer and set, unscrambled; windows deciphered.
    QByteArray layerData(int layer, int set = 0) const
    {
        const int entry = layer + set * layerCount();
        uint64_t offset;
        uint32_t size, windowAt = 0, windowSize = 0;
        if (isProtected) {
            const ZelDlpRecord& r = layerRecords[entry];
            offset = r.u64(16);
            size = r.u32(24);
            windowAt = r.u32(32);
            windowSize = r.u32(36);
        } else {
            const ZelDlpRecord& d = definitions[entry];
            offset = (uint64_t(d.u32(20)) << 32) | d.u32(12);
            size = d.u32(16);
        }
        QByteArray data = bytes.mid(int(offset), int(size));
        if (windowSize == 512)
            SettingsCipher(secrets.cipherKey, secrets.cipherIv).decipher(data.data() + windowAt, 512);
        data.resize((data.size() + 3) / 4 * 4);
        LayerScrambler::scrambleLayerData(reinterpret_cast<uint8_t*>(data.data()), size, key(), uint32_t(layer),
                                          flags(), secrets.scrambler);
        data.resize(int(size));
        return data;
    }

    std::vector<uint8_t> layerImage(int layer, bool greyMode, int set = 0) const
    {
        std::vector<uint8_t> image(size_t(width()) * size_t(height()), 0);
        const QByteArray data = layerData(layer, set);
        ZelDlpLayerCodec::decodeLayer(reinterpret_cast<const uint8_t*>(data.constData()), uint32_t(data.size()),
                                      image.data(), uint32_t(image.size()), flags(), greyMode, false);
        return image;
    }

private:
    bool openProtected_(QBuffer& buffer)
    {
        isProtected = true;
        buffer.seek(0);
        if (!protectedHead.readFrom(buffer) || !buffer.seek(qint64(protectedHead.u64(8))))
            return false;
        QByteArray sealed = buffer.read(protectedHead.u32(4));
        if (sealed.size() != 288
            || !SettingsCipher(secrets.cipherKey, secrets.cipherIv).decipher(sealed.data(), sealed.size()))
            return false;
        settings = ZelDlpRecord::fromBytes(sealed, 288);
        buffer.seek(settings.u32(8));
        for (int i = 0; i < layerCount(); ++i) {
            ZelDlpRecord e(16), r(88);
            if (!e.readFrom(buffer))
                return false;
            table.append(e);
        }
        for (const ZelDlpRecord& e : table) {
            ZelDlpRecord r(88);
            if (!buffer.seek(qint64(e.u64(0))) || !r.readFrom(buffer))
                return false;
            layerRecords.append(r);
        }
        return true;
    }
};
