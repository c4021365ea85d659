#pragma once

#include "formats/ZipSlicerImage.h"

// ".cws" slice files: a zip archive of one PNG picture per layer and a G-code
// text that carries the print parameters in its comment header. Opened
// files are served by the zip image preview.
class CWSMesh : public ZipSlicerImage
{
    Q_OBJECT
public:
    static CWSMesh* getInstance();
    CWSMesh();
    ~CWSMesh() override;

    [[nodiscard]] int load(const QString& path, Model* model) override;
    [[nodiscard]] int save(const QString& path) override;
    // Saves the opened file again with the print values of the preview.
    [[nodiscard]] int copy(const QString& path) override;
};
