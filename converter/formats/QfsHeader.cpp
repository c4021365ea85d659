#include "formats/QfsHeader.h"

// Named rather than anonymous: the lambdas of QfsHeader's member templates
// hold a reader, and a type of internal linkage inside them draws a warning
// whenever this file is compiled together with others.
namespace qfs_header_io {

// Reads fields from a file or memory stream until the bytes run out.
class QfsFieldReader
{
public:
    explicit QfsFieldReader(simple::file_istream<true>& in) : file_(&in) {}
    explicit QfsFieldReader(simple::ptr_istream<true>& in) : memory_(&in) {}

    template <typename T>
    void value(T& field)
    {
        block(&field, sizeof field);
        if (ok_)
            field = simple::toStreamOrder<true>(field);
    }

    void block(void* destination, uint64_t count)
    {
        if (!ok_)
            return;
        if (memory_) {
            ok_ = memory_->read(destination, count);
        } else {
            file_->read(destination, count);
            ok_ = !file_->hit_end();
        }
    }

    bool ok() const { return ok_; }

private:
    simple::file_istream<true>* file_ = nullptr;
    simple::ptr_istream<true>* memory_ = nullptr;
    bool ok_ = true;
};

// Visits the header's fields in file order; the same order serves reading
// and writing.
template <typename Header, typename Visit, typename VisitBlock>
void visitFields(Header& h, QfsHeader::Tail tail, Visit&& value, VisitBlock&& block)
{
    block(h.mark, sizeof h.mark);
    value(h.section_length);
    for (auto* f : {&h.xy_pixel, &h.zthick, &h.exposure_time, &h.off_time, &h.bott_time,
                    &h.bott_layers, &h.zup_height, &h.zup_speed, &h.zdown_speed, &h.volume})
        value(*f);
    value(h.anti_count);
    value(h.res_x);
    value(h.res_y);
    value(h.unused);
    value(h.cost);
    block(h.currency, sizeof h.currency);
    value(h.use_indivi_layerpara);
    value(h.print_time);
    value(h.transition_layercount);
    value(h.transition_type);
    if (tail == QfsHeader::Tail::TwoWords)
        return;
    value(h.multi_state_used);
    if (tail == QfsHeader::Tail::ThreeWords)
        return;
    value(h.spare_short[0]);
    value(h.spare_short[1]);
    value(h.spare_word);
}

}  // namespace qfs_header_io

QfsHeader::~QfsHeader() = default;

// A short read leaves the header partly filled; the caller refuses the file.
template <typename In>
bool QfsHeader::readFrom(In& in)
{
    qfs_header_io::QfsFieldReader reader(in);
    qfs_header_io::visitFields(*this, tail(), [&](auto& v) { reader.value(v); },
                [&](char* b, uint64_t n) { reader.block(b, n); });
    return reader.ok();
}

template <typename Out>
void QfsHeader::writeTo(Out& out) const
{
    qfs_header_io::visitFields(*this, tail(), [&](const auto& v) { out.write(v); },
                [&](const char* b, uint64_t n) { out.write(b, n); });
}

bool QfsHeader::streamIn(simple::file_istream<true>& in)
{
    return readFrom(in);
}

bool QfsHeader::streamIn(simple::ptr_istream<true>& in)
{
    return readFrom(in);
}

bool QfsHeader::streamOut(simple::file_ostream<true>& out)
{
    writeTo(out);
    return out.good();
}

bool QfsHeader::streamOut(simple::mem_ostream<true>& out)
{
    writeTo(out);
    return true;
}
