#include "formats/QfsLayersExtraParas.h"

#include <algorithm>

namespace {

bool readSteps(simple::file_istream<true>& in, int32_t count,
               std::vector<QfsLayersExtraParas::OneStepPara>& steps)
{
    if (count <= 0)
        return !in.hit_end();
    const int64_t left = in.size() - int64_t(in.position());
    if (in.hit_end() || left < 0 || uint64_t(count) * QfsLayersExtraParas::stepBytes > uint64_t(left))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        QfsLayersExtraParas::OneStepPara step;
        in.read(step.height).read(step.up_speed).read(step.down_speed);
        steps.push_back(step);
    }
    return !in.hit_end();
}

void writeSteps(simple::file_ostream<true>& out, int32_t count,
                const std::vector<QfsLayersExtraParas::OneStepPara>& steps)
{
    const size_t written = std::min(steps.size(), size_t(std::max(count, 0)));
    for (size_t i = 0; i < written; ++i)
        out.write(steps[i].height).write(steps[i].up_speed).write(steps[i].down_speed);
}

}  // namespace

bool QfsLayersExtraParas::streamIn(simple::file_istream<true>& in)
{
    in.read(mark, sizeof mark).read(section_length).read(bott_count);
    if (!readSteps(in, bott_count, bott_steps))
        return false;
    in.read(normal_count);
    return readSteps(in, normal_count, normal_steps);
}

void QfsLayersExtraParas::streamOut(simple::file_ostream<true>& out) const
{
    out.write(mark, sizeof mark).write(section_length).write(bott_count);
    writeSteps(out, bott_count, bott_steps);
    out.write(normal_count);
    writeSteps(out, normal_count, normal_steps);
}
