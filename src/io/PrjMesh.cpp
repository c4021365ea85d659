#include "io/PrjMesh.h"

PrjMesh* PrjMesh::getInstance()
{
    static PrjMesh* instance = new PrjMesh();
    return instance;
}

PrjMesh::PrjMesh()
{
    suffixList = QStringList{QStringLiteral("volmirax")};
}
