#include "formats/SlicedFileStreams.h"

#include <algorithm>

#include "formats/SliceFileHelpers.h"

namespace {

bool attachTo(simple::file_istream<true>& in, const std::string& path)
{
    return in.open(path);
}

bool attachTo(simple::file_istream<true>& in, const std::shared_ptr<std::stringstream>& stream)
{
    return in.attach(stream);
}

bool attachTo(simple::file_ostream<true>& out, const std::string& path)
{
    return out.open(path);
}

bool attachTo(simple::file_ostream<true>& out, const std::shared_ptr<std::stringstream>& stream)
{
    return out.attach(stream);
}

}  // namespace

template <typename Source>
int SlicedFileStreams::attach_(const Source& source, int mode)
{
    if (mode == 0) {
        auto in = std::make_shared<simple::file_istream<true>>();
        in_ = attachTo(*in, source) ? in : nullptr;
        read_failed_ = false;
        return in_ ? 1 : 0;
    }
    auto out = std::make_shared<simple::file_ostream<true>>();
    out_ = attachTo(*out, source) ? out : nullptr;
    write_failed_ = false;
    return out_ ? 1 : 0;
}

int SlicedFileStreams::open_file(const std::string& path, int mode)
{
    filepath_ = path;
    suffix_ = fileSuffix(path);
    return attach_(path, mode);
}

int SlicedFileStreams::set_filemem(std::shared_ptr<std::stringstream> stream, const std::string& suffix,
                                   int mode)
{
    suffix_ = suffix;
    return attach_(stream, mode);
}

int SlicedFileStreams::close_file()
{
    int result = 1;
    if (out_)
        result = out_->flush() && !write_failed_ ? 1 : 0;
    out_.reset();
    in_.reset();
    return result;
}

int SlicedFileStreams::failRead_()
{
    read_failed_ = true;
    return 0;
}

bool SlicedFileStreams::inputHolds_(uint64_t offset, uint64_t bytes) const
{
    const uint64_t size = uint64_t(std::max<int64_t>(in_->size(), 0));
    return offset <= size && bytes <= size - offset;
}
