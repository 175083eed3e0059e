/*
 * Turns disparities into depth and writes depth out as a coloured point cloud. DepthOf applies
 * baseline x fx / (d + doffs) to each pixel. EncodePly first counts the finite depths so the
 * header can state the vertex count. It then sizes the buffer exactly and writes each vertex's
 * coordinates and colour in place through a moving pointer.
 */
#include "stereo/depth.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace stereo {
namespace {

// Little-endian whatever the machine.
void PutFloat(char*& out, float v) {
  // bit_cast takes the float's bits unchanged. Writing the low byte first gives little-endian
  // output on any host.
  std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) *out++ = static_cast<char>(bits >> (8 * k));
}

// The middle of the pixel indices 0 to size - 1: a size of 2 gives 0.5, and a size of 3 gives 1.
double CentreOf(int size) { return (size - 1) / 2.0; }

}  // namespace

DisparityField DepthOf(const DisparityField& disparity, const DepthCamera& camera) {
  DisparityField depth{
      disparity.width, disparity.height,
      std::vector<float>(disparity.values.size(), std::numeric_limits<float>::infinity())};
  for (std::size_t k = 0; k < disparity.values.size(); ++k) {
    const double d = disparity.values[k];
    const double denominator = d + camera.doffs;
    // !(denominator > 0) also rejects a NaN sum. With doffs 10, a disparity of -10 gives 0 and -30
    // gives -20, and both stay infinite.
    if (!std::isfinite(d) || !(denominator > 0)) continue;
    depth.values[k] = static_cast<float>(camera.baseline * camera.fx / denominator);
  }
  return depth;
}

std::string EncodePly(const DisparityField& depth, const panels::Picture& colours,
                      const DepthCamera& camera) {
  std::size_t points = 0;
  // isfinite returns a bool, which adds as 0 or 1.
  for (float z : depth.values) points += std::isfinite(z);
  std::string bytes = "ply\nformat binary_little_endian 1.0\nelement vertex " +
                      std::to_string(points) +
                      "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
                      "property uchar green\nproperty uchar blue\nend_header\n";
  // Each vertex is three 4-byte floats followed by three colour bytes, 15 bytes in all.
  constexpr std::size_t kVertexBytes = 3 * 4 + 3;
  const std::size_t header = bytes.size();
  // The buffer is sized once from the count. The write loop must skip exactly the pixels the count
  // skipped, or out would run past the end or leave zeros.
  bytes.resize(header + points * kVertexBytes);
  char* out = bytes.data() + header;
  const double cx = camera.cx.value_or(CentreOf(depth.width));
  const double cy = camera.cy.value_or(CentreOf(depth.height));
  for (int y = 0; y < depth.height; ++y) {
    for (int x = 0; x < depth.width; ++x) {
      const double z = depth.At(x, y);
      if (!std::isfinite(z)) continue;
      // Back-projects through the pinhole model. Pixel (2, 1) with cx 0.5, z 2000 and fx 1000
      // gives x = 1.5 x 2000 / 1000 = 3.
      PutFloat(out, static_cast<float>((x - cx) * z / camera.fx));
      PutFloat(out, static_cast<float>((y - cy) * z / camera.fy));
      PutFloat(out, static_cast<float>(z));
      const panels::Colour c = colours.At(x, y);
      // The low byte is written first as red, then green, then blue. The test's Rgb(10, 20, 30)
      // comes out as the bytes 10, 20, 30.
      for (int shift : {0, 8, 16}) *out++ = static_cast<char>((c >> shift) & 0xFF);
    }
  }
  return bytes;
}

}  // namespace stereo
