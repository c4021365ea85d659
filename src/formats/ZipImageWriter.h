#pragma once

#include "formats/SliceSaveInputs.h"

#include <QString>

#include <atomic>
#include <functional>

class SliceLayerSource;
class ZipArchiveStream;

// Writes the layers of a slicing result as a zip image slice file: PNG
// layer pictures, "run.gcode" and the scene previews. The PNG archive is
// written as the layers are made; the SVG archive is gathered in a working
// folder and packed at the end; the raw variants are left in that folder
// for the user.
class ZipImageWriter
{
public:
    enum class Variant { PngArchive, SvgArchive, RawPng, RawPng32, RawSvg, RawSvgPng, RawAreaPng };

    // Printer values the writer needs beyond the save inputs, taken from
    // what the save captured.
    struct Extras
    {
        QString resin;
        QString zipExportFormat;
        QString fileName;
        double zSlowUpDistance = 0.0;
        bool areaProfiles = false;
        static Extras from(const SliceSaveInputs& in);
    };

    using Progress = std::function<void(float)>;

    ZipImageWriter(SliceLayerSource& source, const SliceSaveInputs& inputs, const Extras& extras,
                   const std::atomic<bool>* cancelFlag, Progress progress);

    static Variant variantForPath(const QString& path, const QString& zipExportFormat);
    static bool isRaw(Variant v) { return v != Variant::PngArchive && v != Variant::SvgArchive; }
    static bool hasSvg(Variant v) { return v == Variant::SvgArchive || v == Variant::RawSvg || v == Variant::RawSvgPng; }

    // The header lines of "run.gcode" (without the start block).
    static QString headerText(const SliceSaveInputs& in, const Extras& extras, int layerCount);
    // G-code texts with "{machine_height}" replaced.
    static QString withMachineHeight(QString text, double machineHeight);

    // 0 (also after a cancel), or a negative result code with errorText()
    // set for a failure of its own. A raw save names its folder in
    // rawFolder().
    [[nodiscard]] int write(const QString& path);
    QString errorText() const { return error_; }
    QString rawFolder() const { return rawFolder_; }
    // Overrides the working folder base (tests).
    void setStagingBase(const QString& base) { stagingBase_ = base; }

private:
    // The save of a result whose slicing has started.
    int writeSliced_(const QString& path, Variant variant, const QString& folder);
    // The refusal of a save without layers.
    int noLayers_();
    // The archive's error as the save's, the working folder removed.
    int failArchive_(const ZipArchiveStream& archive, const QString& folder, const QString& path);
    // What stands in the way of an archive at path, else why writing it failed.
    static QString archiveFailure_(const QString& path, const QString& why);
    // Through a text stream of the codec, the locale's when null.
    bool writeText_(const QString& path, const QString& text, const char* codec = nullptr);
    // The bytes writeText_() writes for the text.
    static QByteArray textBytes_(const QString& text, const char* codec = nullptr);

    SliceLayerSource& source_;
    SliceSaveInputs in_;
    Extras extras_;
    const std::atomic<bool>* cancel_;
    Progress progress_;
    QString error_;
    QString rawFolder_;
    QString stagingBase_;
};
