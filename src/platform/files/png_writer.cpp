// Writing a screen of palette indices as an 8-bit indexed PNG.
#include "platform/files/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/machine/fatal_error.h"

namespace {

// libpng reports errors by a long jump; the message is kept here and thrown as FatalError once
// the jump has left libpng's frames behind.
struct PngErrorText {
  char Text[200] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngErrorText*>(png_get_error_ptr(png));
  std::snprintf(error->Text, sizeof error->Text, "%s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Writes the image to an open file; false with the reason in error when libpng gives up.
// Only plain data lives in this frame, so the long jump skips no destructor.
bool WritePngTo(std::FILE* file, const std::uint8_t* indices, int width, int height,
                const png_color* colours, PngErrorText& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError,
                                            OnPngWarning);
  if (png == nullptr) {
    std::snprintf(error.Text, sizeof error.Text, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    std::snprintf(error.Text, sizeof error.Text, "out of memory");
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, indices + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void WriteIndexedPng(const std::string& path, const std::uint8_t* indices, int width, int height,
                     const std::array<Rgb6, 256>& palette) {
  if (indices == nullptr || width <= 0 || height <= 0 || width > 1 << 16 || height > 1 << 16) {
    throw FatalError(path + ": cannot write a " + std::to_string(width) + "x" +
                     std::to_string(height) + " image");
  }
  png_color colours[256];
  for (std::size_t i = 0; i < palette.size(); ++i) {
    colours[i].red = LevelTo8Bit(palette[i].Red);
    colours[i].green = LevelTo8Bit(palette[i].Green);
    colours[i].blue = LevelTo8Bit(palette[i].Blue);
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw FatalError(path + ": cannot write the file (" + std::strerror(errno) + ")");
  }
  PngErrorText error;
  const bool written = WritePngTo(file, indices, width, height, colours, error);
  const bool closed = std::fclose(file) == 0;
  if (!written) throw FatalError(path + ": cannot write the PNG (" + error.Text + ")");
  if (!closed) throw FatalError(path + ": cannot write the file (" + std::strerror(errno) + ")");
}

void WriteScreenPng(const std::string& path, const ScreenServices& screen) {
  WriteIndexedPng(path, screen.Frame.data(), kScreenWidth, kScreenHeight, screen.Palette);
}
