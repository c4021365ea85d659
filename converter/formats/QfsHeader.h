#pragma once

#include <cstdint>

#include "formats/file_istream.h"
#include "formats/file_ostream.h"
#include "formats/mem_ostream.h"
#include "formats/ptr_istream.h"

// The HEADER section of a Kestrano slice file: the print parameters. The
// versions differ only in the tail behind the print time.
class QfsHeader
{
public:
    enum class Tail { TwoWords, ThreeWords, Extended };

    virtual ~QfsHeader();

    // Read or write the header at the stream's position; false when the
    // bytes ran out.
    [[nodiscard]] virtual bool streamIn(simple::file_istream<true>& in);
    [[nodiscard]] virtual bool streamIn(simple::ptr_istream<true>& in);
    [[nodiscard]] virtual bool streamOut(simple::file_ostream<true>& out);
    [[nodiscard]] virtual bool streamOut(simple::mem_ostream<true>& out);
    // Bytes of the header in the file.
    virtual uint32_t verByteSize() const = 0;

    char mark[12] = {};
    uint32_t section_length = 0;
    float xy_pixel = 0;        // micrometres
    float zthick = 0;
    float exposure_time = 0;
    float off_time = 0;
    float bott_time = 0;
    float bott_layers = 0;     // a count, stored as a float
    float zup_height = 0;
    float zup_speed = 0;
    float zdown_speed = 0;
    float volume = 0;
    uint32_t anti_count = 0;
    uint32_t res_x = 0;
    uint32_t res_y = 0;
    float unused = 0;
    float cost = 0;
    char currency[4] = {};
    uint32_t use_indivi_layerpara = 0;
    uint32_t print_time = 0;
    // Version tail: reserved words before 2.4.
    uint32_t transition_layercount = 0;
    uint32_t transition_type = 0;
    uint32_t multi_state_used = 0;
    int16_t spare_short[2] = {};
    uint32_t spare_word = 0;

protected:
    virtual Tail tail() const = 0;

private:
    template <typename In>
    bool readFrom(In& in);
    template <typename Out>
    void writeTo(Out& out) const;
};
