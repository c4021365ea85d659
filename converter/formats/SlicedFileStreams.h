#pragma once

#include <memory>
#include <string>

#include "formats/file_istream.h"
#include "formats/file_ostream.h"
#include "formats/sliced_file_interface.h"

// The stream handling every little-endian slice format shares: opening a
// file or a caller's memory stream for reading (mode 0) or writing, the
// file's suffix, and the failure flags that close_file and later reads
// report.
class SlicedFileStreams : public sliced_file_interface
{
public:
    int open_file(const std::string& path, int mode) override;
    int set_filemem(std::shared_ptr<std::stringstream> stream, const std::string& suffix,
                    int mode) override;
    // Drops both streams; for a writer, whether everything reached the file.
    int close_file() override;

protected:
    int failRead_();
    // Whether [offset, offset + bytes) lies inside the input.
    bool inputHolds_(uint64_t offset, uint64_t bytes) const;

    std::shared_ptr<simple::file_istream<true>> in_;
    std::shared_ptr<simple::file_ostream<true>> out_;
    std::string suffix_;
    bool read_failed_ = false;
    bool write_failed_ = false;

private:
    template <typename Source>
    int attach_(const Source& source, int mode);
};
