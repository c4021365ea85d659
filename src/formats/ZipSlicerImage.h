#pragma once

#include "formats/SliceFileFormat.h"
#include "formats/ZipImageArchive.h"
#include "formats/ZipImageGcode.h"

#include <QHash>
#include <QMutex>
#include <QSize>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class QFile;
class QImage;
class QTemporaryDir;

// Zip image slice files: an archive (or, for the raw variants, a folder) of
// one PNG picture per layer and the G-code text "run.gcode". An opened file
// is unpacked into a private temporary folder that the preview and island
// detection read layers from until the preview is left.
class ZipSlicerImage : public SliceFileFormat
{
    Q_OBJECT
public:
    static ZipSlicerImage* getInstance();
    ZipSlicerImage();
    ~ZipSlicerImage() override;

    void paintPreviewImage(float z, int& layer) override;
    void paintPreviewImageNr(int layer) override;
    void paintPreviewLayerCnt(int& count) override;
    void paintPreviewGetIndexHeight(int layer, float& z) override;
    void paintPreviewGetHeightIndex(float z, int& layer) override;
    [[nodiscard]] int load(const QString& path, Model* model) override;
    [[nodiscard]] int save(const QString& path) override;
    [[nodiscard]] int copy(const QString& path) override;
    void getLayerImageDataSlot(int layer, QVector<unsigned char>& data) override;
    void getLayerImageSizeSlot(QSize& size) override;

    // Crops the screenshot's content out of source and saves it (scaled to
    // cover 150 x 150 when small); nothing for an empty screenshot.
    static void savePreviewPicture(const QImage& screenshot, const QImage& source, const QString& path, bool small);
    // Sets buffer (width x height bytes) to 1 where any picture of names
    // (joined by ":") in folder has red of 128 or more, 0 elsewhere; -1 for
    // a picture of another size.
    static int readLayerMask(const QString& folder, const QString& names, uint8_t* buffer, int width, int height,
                             bool mirrored);
    // The first picture of names (joined by ":") whose header gives another
    // size than width x height, read without decoding it; empty when every
    // one fits (SVG pictures are drawn at the layer's size, missing ones
    // leave a gap).
    static QString misfitPicture(const QString& folder, const QString& names, int width, int height);
    // How far a slice file may unpack: what a real file of the catalogue's
    // largest printer needs.
    static ZipImageArchive::Limits sliceFileLimits();
    // The first layer whose height is not below z; n below 0, above the top
    // or without layers.
    static int layerIndexForHeight(const QVector<ZipLayerEntry>& layers, float z);
    int layerIndexForHeight(float z) const;

    // The opened file.
    struct OpenedFile
    {
        QString extractDir;
        float layerThickness = 0.0f;
        int resolutionX = 0;
        int resolutionY = 0;
        float platformX = 0.0f;
        float platformY = 0.0f;
        float platformZ = 0.0f;
        bool mirrored = false;
        QHash<QString, QString> headerValues;
        QVector<ZipLayerEntry> layerEntries;
    };
    OpenedFile openedFile() const;

    // How far an archive may unpack; tests lower it.
    ZipImageArchive::Limits unpackLimits = sliceFileLimits();
    // The working folder base of saves; empty for the configuration folder.
    QString stagingBase;

protected:
    void releaseSource() override;

    // Unpacks the archive into a new private folder (replacing none yet);
    // empty with errorText set when the archive was refused.
    std::unique_ptr<QTemporaryDir> unpack_(const QString& path, int& code);
    // Makes the file the opened one, dropping the folder of the last one.
    void adopt_(std::unique_ptr<QTemporaryDir> folder, const OpenedFile& file);
    // Opens the file's G-code for reading line by line; 0, or the refusal
    // of a text larger than any printer's file holds (with its message).
    int openGcode_(QFile& gcode);
    // 0, or the refusal (with its message) of a file whose first layer's
    // pictures are not of the file's resolution.
    int checkFirstLayer_(const OpenedFile& file);
    // Builds the 3D preview from the file's layer pictures and enters the
    // preview; returns 0 (also after a cancel, which deletes a model made
    // here).
    using Heights = std::function<std::pair<float, float>(int layer)>;
    int buildPreview_(const OpenedFile& file, Model* model, bool madeHere, int workers, const Heights& heights);
    // Each layer from its own height to the next one's; the last as thick as
    // the one below it.
    static Heights heightsOf(const QVector<ZipLayerEntry>& layers);
    // Saves the opened folder again into an archive at path, "run.gcode"
    // (or another entry) replaced by text when given.
    int repack_(const QString& path, const QString& replacedEntry, const QByteArray& text);

private:
    // Decodes a layer into width x height bytes: value(pixel) where a
    // picture is not black, 0 elsewhere; false when no picture fitted.
    bool decodeLayer_(const OpenedFile& file, int layer, uint8_t* out) const;

    mutable QMutex openedMutex_;
    OpenedFile opened_;
    std::unique_ptr<QTemporaryDir> extracted_;
};
