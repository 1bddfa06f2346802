#pragma once
// The libpng callbacks of the PNG loader and writer: messages go to the engine log (an error then leaves
// through the long jump its caller has set up), and the image bytes flow through the engine's file objects.
#include <png.h>

namespace ostrel
{
namespace video
{
void png_cpexcept_error(png_structp png, png_const_charp message);
void png_cpexcept_warning(png_structp png, png_const_charp message);
// The io pointer is an io::IReadFile*; fewer bytes than asked for is a libpng error.
void user_read_data_fcn(png_structp png, png_bytep data, png_size_t length);
// The io pointer is an io::IWriteFile*; fewer bytes than given is a libpng error.
void user_write_data_fcn(png_structp png, png_bytep data, png_size_t length);
} // namespace video
} // namespace ostrel
