#include "io/TextLineReader.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {
// Large enough that the read calls vanish from the time, small enough to
// stay in the cache while its lines are parsed.
const size_t textBlockBytes = size_t(1) << 20;
} // namespace

TextLineReader::TextLineReader(QIODevice& device, int maxSize)
    : device_(device),
      longestLine_(size_t(std::max(maxSize, 2) - 1)),
      block_(textBlockBytes + longestLine_),
      line_(longestLine_ + 1),
      deviceSize_(device.size()),
      handedOut_(device.pos())
{
}

const char* TextLineReader::nextLine()
{
    for (;;) {
        const size_t available = end_ - begin_;
        const char* start = block_.data() + begin_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', std::min(available, longestLine_)));
        size_t take = 0;
        // A line exactly as long as the limit is cut only when more of it
        // follows: the block is refilled to see.
        if (newline)
            take = size_t(newline - start) + 1;
        else if (available > longestLine_ || (deviceDone_ && available > 0))
            take = std::min(available, longestLine_);
        else if (deviceDone_)
            return nullptr;
        else {
            deviceDone_ = !refill_();
            continue;
        }
        // Only the newline left over leaves the line's text whole.
        const char* rest = start + take;
        const size_t restSize = available - take;
        cut_ = !newline && restSize > 0 && rest[0] != '\n' && !(restSize > 1 && rest[0] == '\r' && rest[1] == '\n');
        std::memcpy(line_.data(), start, take);
        line_[take] = '\0';
        begin_ += take;
        handedOut_ += qint64(take);
        return line_.data();
    }
}

float TextLineReader::fractionRead() const
{
    return deviceSize_ > 0 ? float(double(handedOut_) / double(deviceSize_)) : 0.0f;
}

bool TextLineReader::refill_()
{
    const size_t kept = end_ - begin_;
    std::memmove(block_.data(), block_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    const qint64 got = device_.read(block_.data() + end_, qint64(block_.size() - end_));
    if (got <= 0)
        return false;
    end_ += size_t(got);
    return true;
}
