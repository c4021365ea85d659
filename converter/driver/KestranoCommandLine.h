#pragma once

#include <string>

// The command line of KestranoPlugin: "KestranoPlugin infile outfile". A
// ".gf" input becomes a Kestrano file, any other input is read as one and
// becomes a ".gf" file. Fewer or more arguments are refused, and so is an
// argument that reads as an option (a '-' that names no file). Returns the
// exit status.
int runKestranoPlugin(int argc, char** argv);

// Writes why both paths are needed when either is null or empty.
bool paths_given(const char* input, const char* output);

// True when the input is a gf file. The flag is set when the Kestrano-side
// file (the output for a gf input, else the input) has the suffix qfs.
bool read_helper(const std::string& input, const std::string& output, int& flag);

int GfFile2QfsFile(const std::string& input, const std::string& output, int flag);
int QfsFile2GfFile(const std::string& input, const std::string& output, int flag);
