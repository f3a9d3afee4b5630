// Writing a screen of palette indices as an 8-bit indexed PNG.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/machine/screen_services.h"

// width x height indices, row by row; the PLTE chunk holds all 256 entries shown as 8 bits.
// Throws FatalError naming the file when it cannot be written.
void WriteIndexedPng(const std::string& path, const std::uint8_t* indices, int width, int height,
                     const std::array<Rgb6, 256>& palette);
void WriteScreenPng(const std::string& path, const ScreenServices& screen);
