#include "platform/DebugOutput.h"

#include <mutex>
#include <string>
#include <unistd.h>

namespace DebugOutput {
namespace {
std::mutex sinkMutex;
Sink sink;
}

void write(std::string_view line)
{
    {
        std::lock_guard lock(sinkMutex);
        if (sink) {
            sink(line);
            return;
        }
    }
    // One write per line so that lines of concurrent threads never interleave;
    // a line end inside a message (a quoted field may hold one) would split it.
    std::string text(line);
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    text += '\n';
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n <= 0)
            return;
        p += n;
        left -= static_cast<size_t>(n);
    }
}

void setSink(Sink newSink)
{
    std::lock_guard lock(sinkMutex);
    sink = std::move(newSink);
}

}
