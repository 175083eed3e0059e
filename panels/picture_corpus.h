#pragma once

// Picture files for tests and fuzzing, made here rather than downloaded:
// small sound pictures in every format the reader takes, and hostile files
// that it must refuse with a reason.
#include <string>
#include <vector>

namespace panels {

struct CorpusFile {
  std::string name;    // file name, extension included
  std::string bytes;   // content
  std::string reason;  // words the refusal must contain; empty for a sound picture
};

// Sound pictures: a BMP, a top-down BMP, a JPEG, a GIF and a PNG.
std::vector<CorpusFile> SoundPictures();

// Files that must be refused: empty, truncated, absurd headers, enormous
// claimed sizes, text named as a picture.
std::vector<CorpusFile> HostilePictures();

// Writes the sound pictures into dir/sound and the hostile files into
// dir/hostile, which also gets a folder and a pipe named like pictures.
// Returns an empty string, or what went wrong.
std::string WritePictureCorpus(const std::string& dir);

}  // namespace panels
