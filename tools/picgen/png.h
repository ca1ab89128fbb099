// A minimal PNG writer (8-bit RGB, zlib-compressed) for previews.
#pragma once

#include <cstdint>
#include <vector>

namespace picgen {

// rgb: width * height * 3 bytes, row by row. Returns false if the file
// cannot be written.
bool WritePng(const char* path, int width, int height, const std::vector<uint8_t>& rgb);

}  // namespace picgen
