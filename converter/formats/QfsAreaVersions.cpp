#include "formats/QfsAreaVersions.h"

namespace {

// Before 2.4 the table has seven slots, reserved ones included; 2.4 adds the
// machine address before the layer images, 2.5 the model address behind.
const std::vector<QfsArea::Area>& sevenSlots()
{
    static const std::vector<QfsArea::Area> slots = {
        QfsArea::Header,     QfsArea::Software,  QfsArea::Prev,       QfsArea::Coltab,
        QfsArea::LayersPara, QfsArea::ExtraPara, QfsArea::LayersImage};
    return slots;
}

}  // namespace

bool QfsArea_20::hasArea(Area area) const
{
    return area == Header || area == Prev || area == LayersPara || area == LayersImage;
}

bool QfsArea_20::streamOut(simple::file_ostream<true>& out)
{
    version = 1;
    return QfsArea::streamOut(out);
}

bool QfsArea_20::streamOut(simple::mem_ostream<true>& out)
{
    version = 1;
    return QfsArea::streamOut(out);
}

const std::vector<QfsArea::Area>& QfsArea_20::tableSlots() const
{
    return sevenSlots();
}

bool QfsArea_23::hasArea(Area area) const
{
    return area == Header || area == Prev || area == Coltab || area == LayersPara ||
           area == LayersImage;
}

const std::vector<QfsArea::Area>& QfsArea_23::tableSlots() const
{
    return sevenSlots();
}

bool QfsArea_24::hasArea(Area area) const
{
    return area != Software && area != Model;
}

const std::vector<QfsArea::Area>& QfsArea_24::tableSlots() const
{
    static const std::vector<Area> slots = {Header,     Software,  Prev,    Coltab,
                                            LayersPara, ExtraPara, Machine, LayersImage};
    return slots;
}

bool QfsArea_25::hasArea(Area) const
{
    return true;
}

const std::vector<QfsArea::Area>& QfsArea_25::tableSlots() const
{
    static const std::vector<Area> slots = {Header,    Software, Prev,        Coltab, LayersPara,
                                            ExtraPara, Machine,  LayersImage, Model};
    return slots;
}
