#include "formats/QfsLayersDef.h"

bool QfsLayersDef::streamIn(simple::file_istream<true>& in)
{
    layers.clear();
    in.read(mark, sizeof mark).read(section_length).read(layer_count);
    const int64_t left = in.size() - int64_t(in.position());
    if (in.hit_end() || left < 0 || uint64_t(layer_count) * recordBytes > uint64_t(left)) {
        layer_count = 0;
        return false;
    }
    layers.resize(layer_count);
    for (QfsLayersHeader& layer : layers)
        in.read(layer.image_addr)
            .read(layer.image_length)
            .read(layer.zup_height)
            .read(layer.zup_speed)
            .read(layer.exposure_time)
            .read(layer.layer_thickness)
            .read(layer.lit_count)
            .read(layer.reserved);
    return !in.hit_end();
}

void QfsLayersDef::streamOut(simple::file_ostream<true>& out) const
{
    out.write(mark, sizeof mark).write(section_length).write(layer_count);
    for (const QfsLayersHeader& layer : layers)
        out.write(layer.image_addr)
            .write(layer.image_length)
            .write(layer.zup_height)
            .write(layer.zup_speed)
            .write(layer.exposure_time)
            .write(layer.layer_thickness)
            .write(layer.lit_count)
            .write(layer.reserved);
}
