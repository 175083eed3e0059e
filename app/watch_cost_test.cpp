// Watching a run costs the blocks on screen, not the map: every block
// repaints at most its own boxes where the page shows them, and nothing when
// they lie outside the shown part of a scrolled page, however large the map.
// The test counts the pixels each block's yield repaints, also on zoomed
// pages, where a block's boxes cover their zoomed area.
#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <map>
#include <set>
#include <vector>

#include "app/form1_fixture.h"

namespace app {
namespace {

constexpr QPoint kPage{3, 33};  // the page at 15 units a pixel
constexpr QSize kPageSize{545, 605};
constexpr int kFactor = 15;

// A box of the run in logical units, as the pixels it covers.
QRect Covered(double left, double top, double right, double bottom) {
  return QRect(QPoint(int(panels::PixelOf(left, kFactor)), int(panels::PixelOf(top, kFactor))),
               QPoint(int(panels::PixelOf(right, kFactor)), int(panels::PixelOf(bottom, kFactor))));
}

// What the window paints while a run goes on, by the block whose yield
// painted it (the number of blocks done so far).
class PaintLog : public QObject {
 public:
  PaintLog(const Form1& form, const PanelView& view) : form_(form), view_(view) {
    for (QScrollBar* bar : {&view.HorizontalBar(), &view.VerticalBar()}) {
      // A scroll made inside a yield may be painted in the next one.
      connect(bar, &QScrollBar::valueChanged, this, [this] {
        layout_changed.insert(Block());
        layout_changed.insert(Block() + 1);
      });
    }
  }

  struct ViewPaint {
    std::size_t block;
    QRegion region;  // in the view's pixels
    QRegion shown;   // the part of the view the page showed then
  };
  std::vector<ViewPaint> view_paints;
  std::map<std::size_t, QRegion> elsewhere;  // in the window's pixels
  // Blocks in whose yield the bars came or went or moved, or the view grew.
  std::set<std::size_t> layout_changed;
  std::set<std::size_t> view_grew;

  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &form_) return false;
    const QScrollBar* h = &view_.HorizontalBar();
    const QScrollBar* v = &view_.VerticalBar();
    switch (event->type()) {
      case QEvent::Paint: {
        const QRegion& region = static_cast<QPaintEvent*>(event)->region();
        if (widget == &view_) {
          view_paints.push_back({Block(), region, ShownPart()});
        } else {
          elsewhere[Block()] += region.translated(widget->mapTo(&form_, QPoint(0, 0)));
        }
        break;
      }
      case QEvent::Show:
      case QEvent::Hide:
        if (widget == h || widget == v) layout_changed.insert(Block());
        break;
      case QEvent::Resize:
        if (widget == &view_) view_grew.insert(Block());
        break;
      default:
        break;
    }
    return false;
  }

 private:
  std::size_t Block() const { return form_.Run().Map().blocks.size(); }
  // The page less its bars, in the view's pixels.
  QRegion ShownPart() const {
    const QScrollBar& h = view_.HorizontalBar();
    const QScrollBar& v = view_.VerticalBar();
    const QSize shown =
        kPageSize - QSize(v.isVisible() ? v.width() : 0, h.isVisible() ? h.height() : 0);
    return QRect(kPage - view_.pos(), shown);
  }

  const Form1& form_;
  const PanelView& view_;
};

struct Watched {
  const char* name;
  int tab;            // 1 Output, 2 Left, 3 Right
  const char* panel;  // the panel that tab shows
  bool scrolled;      // scrolled to the middle while the run goes on
  double zoom = 1;    // of the pages, set before the run
};

void PrintTo(const Watched& w, std::ostream* out) { *out << w.name; }

class WatchCostTest : public Form1Fixture, public ::testing::WithParamInterface<Watched> {};

TEST_P(WatchCostTest, EachBlockRepaintsOnlyItsOwnBoxesWhereThePageShowsThem) {
  const Watched& w = GetParam();
  // A 1000 x 900 pair in blocks of 20 pixels, searched 10 pixels either way:
  // 50 columns and 45 rows, a map and pictures far larger than the page.
  Model("Picture1").SetPicture(Noise(1000, 900, 0));
  Model("Picture2").SetPicture(Noise(1000, 900, 4));
  const matching::SettingTexts settings = {"20", "20", "10", "1"};
  const int bw = 300, bh = 300, rx = 150, ry = 15;
  form->Tabs().Tabs()->setCurrentIndex(3);
  form->Tabs().Tabs()->setCurrentIndex(w.tab - 1);
  const Zoom zoom(w.zoom);
  form->PagesZoom().Set(zoom);
  QCoreApplication::processEvents();
  PanelView& view = form->Panel(w.panel);
  ASSERT_TRUE(view.isVisible());

  PaintLog log(*form, view);
  qApp->installEventFilter(&log);
  if (w.scrolled) {
    // Once the map reaches past the page's bottom, as a user would.
    AtYield(40 * 50, [&] {
      for (QScrollBar* bar : {&view.HorizontalBar(), &view.VerticalBar()}) {
        bar->setValue(bar->maximum() / 2);
      }
    });
  }
  RunWith(settings);
  qApp->removeEventFilter(&log);
  ASSERT_EQ(desktop.beeps, 1);
  const std::vector<matching::BlockResult>& blocks = form->Run().Map().blocks;
  ASSERT_EQ(blocks.size(), 50u * 45);
  EXPECT_TRUE(view.HorizontalBar().isVisible());
  EXPECT_TRUE(view.VerticalBar().isVisible());
  EXPECT_EQ(view.VerticalBar().value() > 0, w.scrolled);

  // The boxes block n (from 1) changes on the panel the tab shows, at the zoom.
  const auto changed_by = [&](std::size_t n) {
    const matching::BlockResult& b = blocks[n - 1];
    const std::string panel = w.panel;
    if (panel == "Picture3") return QRegion(zoom.ToScreen(Covered(b.x, b.y, b.x + bw, b.y + bh)));
    QRegion boxes;
    for (std::size_t k : {n - 1, n}) {  // the marker erased, and the one drawn
      if (k == 0) continue;
      const matching::BlockResult& m = blocks[k - 1];
      boxes += zoom.ToScreen(panel == "Picture1"
                                 ? Covered(m.x, m.y, m.x + bw, m.y + bh)
                                 : Covered(double(m.x) - rx, double(m.y) - ry,
                                           double(m.x) + bw + rx, double(m.y) + bh + ry));
    }
    return boxes;
  };

  // The first block erases the last run's drawings and fits the panels; a
  // bar that comes, goes or moves shows the page anew. Nothing else may
  // repaint more than the block's own boxes where the page shows them.
  std::set<std::size_t> anew = log.layout_changed;
  anew.insert(1);
  EXPECT_LE(anew.size(), 5u);
  std::map<std::size_t, std::int64_t> painted;  // pixels, by block
  for (const PaintLog::ViewPaint& p : log.view_paints) {
    ASSERT_GE(p.block, 1u);  // nothing paints before the first block's yield
    if (anew.count(p.block)) continue;
    const QRegion budget = changed_by(p.block) & p.shown;
    EXPECT_TRUE((p.region - budget).isEmpty())
        << "block " << p.block << " repainted beyond its boxes";
    for (const QRect& r : p.region) painted[p.block] += std::int64_t(r.width()) * r.height();
  }
  // Blocks on the shown part of the page repaint at most their boxes, and
  // those off it (after the page last moved) nothing: a block's cost does
  // not depend on the map's size.
  std::size_t off_page = 0;
  std::int64_t most = 0;
  for (std::size_t n = 2; n <= blocks.size(); ++n) {
    if (anew.count(n)) continue;
    most = std::max(most, painted[n]);
    if (n <= *anew.rbegin()) continue;
    if (!QRect(kPage - view.pos(), kPageSize).intersects(changed_by(n).boundingRect())) {
      ++off_page;
      EXPECT_EQ(painted[n], 0) << "block " << n << " lies off the page";
    }
  }
  const std::string panel = w.panel;
  // A box of w x h pixels at the zoom, wherever it lies.
  const auto zoomed = [&](int w, int h) {
    std::int64_t most_pixels = 0;
    for (int at = 0; at < 4; ++at) {
      const QRect r = zoom.ToScreen(QRect(at, at, w, h));
      most_pixels = std::max(most_pixels, std::int64_t(r.width()) * r.height());
    }
    return most_pixels;
  };
  const std::int64_t box_pixels = panel == "Picture3"   ? zoomed(21, 21)
                                  : panel == "Picture1" ? 2 * zoomed(21, 21)
                                                        : 2 * zoomed(41, 23);
  EXPECT_LE(most, box_pixels);
  EXPECT_GT(off_page, 0u);

  // Elsewhere only the status line repaints, and the bars where the map
  // reached further right or down than before: a few dozen blocks of 2250.
  const QRect status = form->Find<QStatusBar>("StatusBar1")->geometry();
  QRegion bars;
  for (const QScrollBar* bar : {&view.HorizontalBar(), &view.VerticalBar()}) {
    bars += bar->geometry();
  }
  std::size_t with_bars = 0;
  for (const auto& [n, region] : log.elsewhere) {
    const QRegion beyond_status = region - status;
    if (beyond_status.isEmpty() || anew.count(n)) continue;
    EXPECT_TRUE((beyond_status - bars).isEmpty()) << "block " << n;
    EXPECT_TRUE(log.view_grew.count(n)) << "block " << n;
    ++with_bars;
  }
  EXPECT_LE(with_bars, 50u + 45u);

  // What the screen shows is what the window looks like.
  QCoreApplication::processEvents();
  const QImage shown = form->screen()->grabWindow(form->winId()).toImage();
  const QImage fresh = form->grab().toImage();
  EXPECT_EQ(shown.convertToFormat(QImage::Format_RGB32),
            fresh.convertToFormat(QImage::Format_RGB32));
}

INSTANTIATE_TEST_SUITE_P(
    Tabs, WatchCostTest,
    ::testing::Values(
        Watched{"Output", 1, "Picture3", false}, Watched{"OutputScrolled", 1, "Picture3", true},
        Watched{"Left", 2, "Picture1", false}, Watched{"LeftScrolled", 2, "Picture1", true},
        Watched{"Right", 3, "Picture2", false}, Watched{"RightScrolled", 3, "Picture2", true},
        Watched{"OutputZoomedInScrolled", 1, "Picture3", true, 2},
        Watched{"LeftZoomedOutScrolled", 2, "Picture1", true, 0.75},
        Watched{"RightZoomedOut", 3, "Picture2", false, 0.75}),
    [](const ::testing::TestParamInfo<Watched>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app
