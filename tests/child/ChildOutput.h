// Writing to the child's standard streams.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace child {

// One write of Size bytes, flushed; exits with code 3 when the stream fails.
void Emit(std::FILE* Stream, const char* Data, std::size_t Size);
void EmitLine(const std::string& Line);  // to stdout, with LF

}  // namespace child
