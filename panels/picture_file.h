#pragma once

// Reading and writing picture files. Kept apart from the panels themselves
// because it needs Qt's image codecs (QtGui, never the widgets).
#include <string>

#include "panels/picture.h"

namespace panels {

// Pictures larger than this are refused before they are decoded.
constexpr int kMaxPictureSide = 32767;
constexpr long long kMaxPicturePixels = 64LL * 1024 * 1024;

struct PictureLoad {
  PictureRef picture;  // null when the file could not be read
  std::string error;   // names the file and the reason when it could not
};

// Without an application object, Qt takes the first thread that makes one of
// its objects for the program's main thread and frees that thread's records
// when it ends, although the picture decoders made there live on and read
// them at exit (a crash or heap corruption as the program ends). A program or
// module that may read pictures on threads of its own calls this before any
// of them does: Qt's main thread becomes the caller when `caller_lasts` (it
// lives as long as the program), else a thread started here that only waits
// for the program to end. Only the first call counts.
void SettleQtThread(bool caller_lasts);

// Which decoder reads a PNG: Qt's reader, or the plain-PNG decoder
// (plain_png.h) for the files it takes, which gives the same pixels sooner,
// and Qt's reader for every other. The refusals and limits are the same.
enum class PngDecoder { kQt, kFast };

// Decodes a BMP, JPEG, GIF or PNG file; the content decides, not the name.
// Safe on any thread, many at once, each with the decoder it asks for.
PictureLoad LoadPicture(const std::string& path, PngDecoder png = PngDecoder::kQt);

// Decodes picture bytes held in memory (built-in pictures, fuzzing).
PictureLoad LoadPictureData(const std::string& bytes, const std::string& name,
                            PngDecoder png = PngDecoder::kQt);

// Writes a Windows BMP file whatever the name's extension. The file appears
// whole or not at all: an existing file is replaced only by a complete new
// one. Returns an empty string on success, else the file and the reason.
std::string SavePictureBmp(const Picture& picture, const std::string& path);

// Same, in the format the extension names (.bmp or .png); other extensions
// are written as BMP.
std::string SavePictureAs(const Picture& picture, const std::string& path);

}  // namespace panels
