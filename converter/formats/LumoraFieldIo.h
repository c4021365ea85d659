#pragma once
// Reads or writes each field a record's visit() names, in the stream's
// byte order.

template <class Stream>
struct FieldReader {
    Stream& stream;
    template <class T>
    void operator()(T& value) { stream.read(value); }
};

template <class Stream>
struct FieldWriter {
    Stream& stream;
    template <class T>
    void operator()(T& value) { stream.write(value); }
};

template <class Stream, class Record>
void read_record(Stream& stream, Record& record)
{
    record.visit(FieldReader<Stream>{stream});
}

template <class Stream, class Record>
void write_record(Stream& stream, Record& record)
{
    record.visit(FieldWriter<Stream>{stream});
}
