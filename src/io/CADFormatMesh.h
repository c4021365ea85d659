#pragma once

#include "io/MeshLoaderBase.h"

// Claims the CAD suffixes, which this build cannot read: loading one tells
// the user so instead of failing silently.
class CADFormatMesh : public MeshLoaderBase
{
    Q_OBJECT
public:
    static CADFormatMesh* getInstance();

    [[nodiscard]] int load(const QString& path, Model* target) override;
    [[nodiscard]] int save(const QString& path) override;

private:
    CADFormatMesh();
    void refuse_(const QString& path);
};
