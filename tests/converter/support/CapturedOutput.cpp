#include "converter/support/CapturedOutput.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

std::string captureOutput(int fd, const std::function<void()>& work)
{
    std::fflush(stdout);
    std::fflush(stderr);
    char name[] = "/tmp/captured-XXXXXX";
    int file = mkstemp(name);
    int saved = dup(fd);
    dup2(file, fd);
    work();
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved, fd);
    close(saved);
    close(file);
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    unlink(name);
    return text.str();
}
