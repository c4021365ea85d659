#pragma once

#include "formats/ZelDlpSecrets.h"
#include "slicer/LayerPreviewPort.h"

#include <QString>

struct ZelDlpOpenFile;
class ZelDlpRecords;

// Opens a file of the family into a ZelDlpOpenFile: recognises the
// generation by its first bytes, reads (or deciphers) the records into the
// one head and three blocks every generation shares, checks CRC footer,
// notice and signature where the generation has them, and reads the layer
// definitions (protected: layer table and records). Every count and offset
// taken from the file is checked against the file's size. Knows nothing of
// the writer: only the file and the secrets set in the target are used.
class ZelDlpReader
{
public:
    // secrets: the cipher, scrambler and notice values to read with; they
    // go into the target with the file.
    ZelDlpReader(ZelDlpOpenFile& target, const ZelDlpSecrets& secrets);

    // 0 (the file stays open in the target), -1 when it cannot be opened,
    // -3 when it is not a valid file of the family.
    [[nodiscard]] int open(const QString& path);

    // Layer data of these suffixes are grey encodings.
    static bool greyModeFor(const QString& path);

    // The print summary values of the opened file.
    static void fillSummary(const ZelDlpOpenFile& file, PrintSummary& summary);

private:
    // The second stages, retract and rests of the file's records.
    static void fillMotion_(const ZelDlpRecords& records, PrintSummary& summary);
    int openPlain_();
    int openVariant_(uint32_t magic);
    int openProtected_();
    bool plainChecksPass_();
    bool crcMatches_() const;
    void takeSettings_();
    int readLayerRecords_();
    bool readDefinitions_();
    bool layerDataInFile_() const;
    void readMachineName_();
    void logCreation_() const;

    ZelDlpOpenFile& f_;
    ZelDlpSecrets secrets_;
};
