#pragma once

#include <functional>
#include <string_view>

// The program's diagnostic channel: one line per call on standard error.
// Lines are UTF-8. Tests may install a sink to capture them instead.
namespace DebugOutput {

void write(std::string_view line);

using Sink = std::function<void(std::string_view line)>;
// Replaces standard error as the destination; an empty sink restores it.
void setSink(Sink sink);

}
