#include "formats/QfsMachine.h"

bool QfsMachine::streamIn(simple::file_istream<true>& in)
{
    in.read(mark, sizeof mark)
        .read(section_length)
        .read(machine_name, sizeof machine_name)
        .read(image_format, sizeof image_format)
        .read(max_samples)
        .read(property)
        .read(print_xsize)
        .read(print_ysize)
        .read(print_zsize)
        .read(max_file_version)
        .read(back_color, sizeof back_color)
        .read(&reserved, 1);
    return !in.hit_end();
}

void QfsMachine::streamOut(simple::file_ostream<true>& out) const
{
    out.write(mark, sizeof mark)
        .write(section_length)
        .write(machine_name, sizeof machine_name)
        .write(image_format, sizeof image_format)
        .write(max_samples)
        .write(property)
        .write(print_xsize)
        .write(print_ysize)
        .write(print_zsize)
        .write(max_file_version)
        .write(back_color, sizeof back_color)
        .write(&reserved, 1);
}
