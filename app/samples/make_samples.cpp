// Renders the built-in pictures: a left and a right view of one textured scene
// of flat surfaces at known depths, the true disparity of every left pixel, a
// credits picture and the window icon. Run by hand when the scene changes:
//
//   cmake --build build --target make_samples && build/app/make_samples app/samples
//
// Disparities are whole pixels. The right view sees every surface shifted to
// the left by its disparity, as a camera placed right of the left one does.

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int kWidth = 411;
constexpr int kHeight = 323;

// A hash of a lattice point into [0, 1).
double Hash(int x, int y, int seed) {
  std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u +
                    std::uint32_t(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / double(0x1000000);
}

// Smooth value noise with cells of `cell` pixels.
double Noise(double u, double v, double cell, int seed) {
  const double fu = u / cell, fv = v / cell;
  const int iu = int(std::floor(fu)), iv = int(std::floor(fv));
  const double tu = fu - iu, tv = fv - iv;
  const double su = tu * tu * (3 - 2 * tu), sv = tv * tv * (3 - 2 * tv);
  const double top = Hash(iu, iv, seed) * (1 - su) + Hash(iu + 1, iv, seed) * su;
  const double bottom = Hash(iu, iv + 1, seed) * (1 - su) + Hash(iu + 1, iv + 1, seed) * su;
  return top * (1 - sv) + bottom * sv;
}

struct Colour {
  double r, g, b;
};

QRgb ToRgb(Colour c) {
  const auto byte = [](double v) { return std::clamp(int(std::lround(v)), 0, 255); };
  return qRgb(byte(c.r), byte(c.g), byte(c.b));
}

Colour Scaled(Colour c, double k) { return {c.r * k, c.g * k, c.b * k}; }

// Fine grain shared by every surface, so that each block is unlike its
// horizontal neighbours.
double Grain(double u, double v, int seed) {
  return 0.55 * Noise(u, v, 2.0, seed) + 0.45 * Noise(u, v, 5.0, seed + 1);
}

// Background: a brick wall.
Colour Wall(double u, double v) {
  const int row = int(std::floor(v / 12));
  const double shifted = u + (row % 2) * 12;
  const int column = int(std::floor(shifted / 24));
  const bool mortar = std::fmod(v, 12.0) < 2 || std::fmod(shifted, 24.0) < 2;
  const double grain = Grain(u, v, 11);
  if (mortar) return Scaled({205, 200, 185}, 0.6 + 0.4 * grain);
  const double tint = Hash(column, row, 7);
  return Scaled({150 + 70 * tint, 70 + 30 * tint, 45 + 20 * tint}, 0.45 + 0.75 * grain);
}

// A framed board with diagonal stripes.
Colour Board(double u, double v) {
  const double grain = Grain(u, v, 21);
  const bool stripe = std::fmod(u + v + 1000, 16.0) < 7;
  const Colour base = stripe ? Colour{60, 160, 80} : Colour{215, 215, 120};
  return Scaled(base, 0.4 + 0.8 * grain);
}

// A ball with rings around its centre.
Colour Ball(double u, double v, double cu, double cv) {
  const double r = std::hypot(u - cu, v - cv);
  const double ring = 0.5 + 0.5 * std::sin(r * 0.9);
  const double grain = Grain(u, v, 31);
  return Scaled({230, 120 + 70 * ring, 30 + 40 * ring}, 0.35 + 0.85 * grain);
}

// A box with a checker pattern.
Colour Box(double u, double v) {
  const bool dark = (int(std::floor(u / 9)) + int(std::floor(v / 9))) % 2 == 0;
  const double grain = Grain(u, v, 41);
  const Colour base = dark ? Colour{40, 70, 170} : Colour{150, 200, 240};
  return Scaled(base, 0.45 + 0.7 * grain);
}

// A flat surface facing the cameras. Its shape and texture are given in
// left-view coordinates (u, v); it shows at u - disparity in the right view.
struct Surface {
  int disparity;
  bool (*contains)(int u, int v);
  Colour (*texture)(double u, double v);
};

bool Everywhere(int, int) { return true; }
bool BoardShape(int u, int v) { return u >= 34 && u < 170 && v >= 30 && v < 150; }
constexpr double kBallU = 292, kBallV = 118, kBallR = 72;
bool BallShape(int u, int v) { return std::hypot(u + 0.5 - kBallU, v + 0.5 - kBallV) < kBallR; }
Colour BallTexture(double u, double v) { return Ball(u, v, kBallU, kBallV); }
bool BoxShape(int u, int v) { return u >= 110 && u < 262 && v >= 186 && v < 298; }

// Nearest surface first.
const std::array<Surface, 4> kScene = {{
    {15, BoxShape, Box},
    {10, BallShape, BallTexture},
    {6, BoardShape, Board},
    {2, Everywhere, Wall},
}};

// The surface seen at column x of a view; `shift` is 0 for the left view and
// 1 for the right one.
const Surface& Seen(int x, int y, int shift) {
  for (const Surface& s : kScene) {
    if (s.contains(x + shift * s.disparity, y)) return s;
  }
  return kScene.back();
}

QImage RenderView(int shift) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Surface& s = Seen(x, y, shift);
      // Sample at the pixel centre, in the surface's own coordinates.
      image.setPixel(x, y, ToRgb(s.texture(x + shift * s.disparity + 0.5, y + 0.5)));
    }
  }
  return image;
}

// True disparity of every left pixel, rows from the top; infinity where the
// right view does not see that point (hidden behind a nearer surface, or
// beyond its left edge).
std::vector<float> Truth() {
  std::vector<float> truth(std::size_t(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Surface& s = Seen(x, y, 0);
      const int xr = x - s.disparity;
      const bool visible = xr >= 0 && &Seen(xr, y, 1) == &s;
      truth[std::size_t(y) * kWidth + x] =
          visible ? float(s.disparity) : std::numeric_limits<float>::infinity();
    }
  }
  return truth;
}

// Portable float map, little-endian, rows stored from the bottom up.
bool WritePfm(const QString& path, const std::vector<float>& values) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write(QString("Pf\n%1 %2\n-1.0\n").arg(kWidth).arg(kHeight).toLatin1());
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const float v = values[std::size_t(y) * kWidth + x];
      std::uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      const char bytes[4] = {char(bits & 0xFF), char((bits >> 8) & 0xFF), char((bits >> 16) & 0xFF),
                             char((bits >> 24) & 0xFF)};
      out.write(bytes, 4);
    }
  }
  return out.error() == QFileDevice::NoError;
}

// A strip of map-like blocks, red and blue, as the window paints them.
void PaintMapStrip(QPainter& p, int x0, int y0, int columns, int rows, int size) {
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const double t = Noise(c * 3.0, r * 3.0, 7.0, 5);
      const int k = int(40 + 215 * Hash(c, r, 9));
      const QColor colour = t < 0.55 ? QColor(k, 0, 0) : QColor(0, 0, k);
      const QRect box(x0 + c * size, y0 + r * size, size, size);
      p.fillRect(box, colour);
      p.setPen(Qt::black);
      p.drawRect(box.adjusted(0, 0, -1, -1));
    }
  }
}

QImage RenderCredits() {
  QImage image(373, 351, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  QLinearGradient sky(0, 0, 0, 351);
  sky.setColorAt(0, QColor(24, 30, 58));
  sky.setColorAt(1, QColor(8, 10, 22));
  p.fillRect(image.rect(), sky);
  PaintMapStrip(p, 26, 24, 16, 5, 20);

  const auto text = [&p](int y, int pixels, bool bold, QColor colour, const QString& s) {
    QFont font("Arial");
    font.setPixelSize(pixels);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRect(16, y, 373 - 32, pixels * 4), Qt::AlignHCenter | Qt::TextWordWrap, s);
  };
  text(138, 26, true, Qt::white, "Stereo Disparity Mapper");
  text(176, 14, false, QColor(200, 210, 235),
       "Compares the two pictures of a stereo pair block by block and paints "
       "a colour-coded disparity map.");
  text(228, 15, true, QColor(255, 210, 120), "Version 1.0.0");
  text(262, 13, false, QColor(190, 200, 225), "Credits");
  text(282, 13, false, QColor(225, 230, 245),
       "Written by the Stereo Disparity Mapper team. Sample scene rendered by our own "
       "generator.");
  return image;
}

// Two eyes over a red and blue map.
QImage RenderIcon() {
  QImage image(64, 64, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(24, 30, 58));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  const std::array<QColor, 4> map = {QColor(220, 0, 0), QColor(0, 0, 200), QColor(120, 0, 0),
                                     QColor(0, 0, 110)};
  for (int k = 0; k < 4; ++k)
    p.fillRect(QRect(10 + (k % 2) * 22, 34 + (k / 2) * 11, 22, 11), map[k]);
  for (int eye = 0; eye < 2; ++eye) {
    const QPointF centre(20 + eye * 24, 20);
    p.setBrush(Qt::white);
    p.drawEllipse(centre, 9, 7);
    p.setBrush(eye == 0 ? QColor(220, 30, 30) : QColor(40, 80, 230));
    p.drawEllipse(centre, 4, 4);
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[1]));
  const bool ok = RenderView(0).save(out.filePath("left.jpg"), "JPEG", 95) &&
                  RenderView(1).save(out.filePath("right.jpg"), "JPEG", 95) &&
                  WritePfm(out.filePath("truth.pfm"), Truth()) &&
                  RenderCredits().save(out.filePath("credits.jpg"), "JPEG", 95) &&
                  RenderIcon().save(out.filePath("icon.png"), "PNG");
  if (!ok) {
    std::fprintf(stderr, "could not write the pictures into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
