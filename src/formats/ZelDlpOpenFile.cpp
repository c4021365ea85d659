#include "formats/ZelDlpOpenFile.h"

int ZelDlpOpenFile::heightToLayerIndex(float z) const
{
    const int m = definitions.size();
    auto h = [this](int i) { return definitions[i].f32(ZelDlpRecords::DefHeight); };
    if (m == 0 || z < 0 || z > h(m - 1))
        return m;
    int a = m - 1, c = a / 2, d = 0, next = c;
    for (;;) {
        if (z < h(c)) {
            next = (c + d) / 2;
            a = c;
        } else {
            next = (a + c) / 2;
            d = c;
        }
        if (next == c)
            break;
        c = next;
    }
    int i = next;
    while (i < a && z > h(i))
        ++i;
    while (i > 0 && z < h(i - 1))
        --i;
    return i;
}

void ZelDlpOpenFile::reset()
{
    if (file.isOpen())
        file.close();
    path.clear();
    greyMode = false;
    protectedGeneration = false;
    machineName.clear();
    records.clear();
    definitions.clear();
    protectedHead.clear();
    settings.clear();
    layerTable.clear();
    layerRecords.clear();
}
