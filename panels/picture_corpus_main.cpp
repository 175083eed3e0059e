// picture-corpus DIR: writes the sound and the hostile picture files into
// DIR/sound and DIR/hostile.
#include <cstdio>

#include "panels/picture_corpus.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture-corpus DIR\n");
    return 2;
  }
  const std::string error = panels::WritePictureCorpus(argv[1]);
  if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  return error.empty() ? 0 : 1;
}
