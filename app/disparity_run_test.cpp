/*
 * Tests DisparityRun against a fake window. A recording search logs each block position it is
 * asked about, and FakeControls logs every control call and plays user events inside Yield. With
 * these, a test can Stop, Start, Abandon or resize a panel mid-run and then check the blocks
 * walked, the progress and status texts, beeps, time estimates, resize notes and what got painted.
 * Pictures are 411 by 323 pixels at 15 units per pixel unless a test replaces them.
 */
#include "app/disparity_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "matching/matching.h"
#include "panels/test_pictures.h"

namespace app {
namespace {

using matching::BlockPosition;
using matching::BlockSearch;
using matching::Match;
using matching::SearchSettings;
using matching::SettingTexts;
using panels::Colour;
using panels::Panel;
using panels::Picture;
using panels::Rgb;

// Records what the run does to the window; `on_yield` plays the events a
// user might send between two blocks.
struct FakeControls : RunControls {
  // The state of an idle window: only Stop is disabled.
  std::map<RunButton, bool> enabled{{RunButton::kStop, false},
                                    {RunButton::kStart, true},
                                    {RunButton::kLeftBrowse, true},
                                    {RunButton::kRightBrowse, true}};
  // "12" pixels at 15 units gives the 180-unit blocks checked below; "18" gives the 270-unit range
  // the markers show.
  SettingTexts settings{"12", "12", "18", "1"};
  std::vector<int> progress;
  std::vector<std::string> status;
  std::vector<std::string> problems;
  std::vector<int> refused_fields;
  std::vector<std::string> times;
  std::vector<std::string> notes;
  double seconds = 0;
  int yields = 0;
  int beeps = 0;
  // Counts every override call, so a test can prove that nothing touched the window after some
  // point.
  int calls = 0;
  // Receives the 1-based number of the yield just made.
  std::function<void(int)> on_yield;

  void SetEnabled(RunButton b, bool e) override { ++calls, enabled[b] = e; }
  SettingTexts ReadSettings() override { return ++calls, settings; }
  void SetProgress(int p) override { ++calls, progress.push_back(p); }
  void SetStatusText(const std::string& t) override { ++calls, status.push_back(t); }
  void SetRunTimes(const std::string& t) override { ++calls, times.push_back(t); }
  void SetMapNote(const std::string& t) override { ++calls, notes.push_back(t); }
  double Seconds() override { return ++calls, seconds; }
  void Yield() override {
    ++calls, ++yields;
    if (on_yield) on_yield(yields);
  }
  void Beep() override { ++calls, ++beeps; }
  void ReportProblem(const std::string& m) override { ++calls, problems.push_back(m); }
  void RefuseSetting(int field, const std::string& m) override {
    ++calls, problems.push_back(m), refused_fields.push_back(field);
  }

  // Only meaningful after at least one SetProgress and one SetStatusText, since it reads their
  // last values.
  bool Idle() const {
    return !enabled.at(RunButton::kStop) && enabled.at(RunButton::kStart) &&
           enabled.at(RunButton::kLeftBrowse) && enabled.at(RunButton::kRightBrowse) &&
           progress.back() == 0 && status.back() == "Ready";
  }
};

constexpr panels::TwipsPerPixel kScale{15, 15};

struct Block {
  std::int32_t x, y;
};

class DisparityRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 411 × 15 = 6165 and 323 × 15 = 4845 logical units.
    SetPictures(Picture(411, 323, Rgb(9, 9, 9)), Picture(411, 323, Rgb(9, 9, 9)));
  }
  void SetPictures(Picture l, Picture r) {
    left.SetPicture(std::make_shared<Picture>(std::move(l)));
    right.SetPicture(std::make_shared<Picture>(std::move(r)));
  }
  // A search that records the blocks it is asked about and answers `answer`.
  BlockSearch Recording(std::int32_t answer = 0) {
    // Always reports a valid match, so the walk never stops on its own.
    return [this, answer](const Panel&, const Panel&, BlockPosition at, const SearchSettings&) {
      blocks.push_back({at.x, at.y});
      return Match{answer, true};
    };
  }

  // These panels start 8175 units wide; a run that prepares the map resizes the image panels to
  // the left picture.
  Panel left{kScale, 50, 500, 8175, 9075};
  Panel right{kScale, 50, 500, 8175, 9075};
  Panel output{kScale, 50, 500, 8175, 9075};
  panels::MeasuringImage measure{kScale};
  FakeControls controls;
  std::vector<Block> blocks;
};

TEST_F(DisparityRunTest, WalksTheGridAndEndsIdleWithABeep) {
  DisparityRun run({left, right, output, measure}, controls, kScale, Recording());
  controls.on_yield = [&](int) {
    EXPECT_TRUE(run.Running());
    EXPECT_FALSE(controls.enabled[RunButton::kStart]);
    EXPECT_FALSE(controls.enabled[RunButton::kLeftBrowse]);
    EXPECT_FALSE(controls.enabled[RunButton::kRightBrowse]);
    EXPECT_TRUE(controls.enabled[RunButton::kStop]);
  };
  run.Start();

  // 6165 x 4845 units in blocks of 180: 27 rows of 35, against 921 expected.
  ASSERT_EQ(blocks.size(), 945u);
  EXPECT_EQ(blocks.front().x, 1);
  EXPECT_EQ(blocks.front().y, 1);
  EXPECT_EQ(blocks[34].x, 6121);
  EXPECT_EQ(blocks[35].x, 1);
  EXPECT_EQ(blocks[35].y, 181);
  EXPECT_EQ(blocks.back().y, 4681);
  ASSERT_EQ(controls.progress.size(), 946u);  // one per block and the idle reset
  EXPECT_EQ(controls.progress[0], 0);
  EXPECT_EQ(controls.progress[919], 99);
  EXPECT_EQ(controls.progress[920], 100);  // block 921
  EXPECT_EQ(controls.progress[944], 100);  // 102% is held at 100
  EXPECT_EQ(controls.status[0], "Progress: 0%");
  EXPECT_EQ(controls.status[459], "Progress: 49%");
  EXPECT_EQ(controls.status[460], "Progress: 50%");
  EXPECT_EQ(controls.status[944], "Progress: 100%");
  EXPECT_EQ(controls.yields, 945);
  EXPECT_EQ(controls.beeps, 1);
  EXPECT_TRUE(controls.Idle());
  EXPECT_FALSE(run.Active());
  EXPECT_TRUE(controls.problems.empty());
  // Both image panels took the left picture's natural size.
  EXPECT_EQ(left.Width(), 6165);
  EXPECT_EQ(right.Height(), 4845);
  // The last block's markers stay; the map holds two boxes a block.
  EXPECT_EQ(left.Drawings().size(), 1u);
  EXPECT_EQ(right.Drawings().size(), 1u);
  EXPECT_EQ(output.Drawings().size(), 2 * 945u);
  // The run keeps what it painted, for the map's read-out.
  ASSERT_EQ(run.Map().blocks.size(), 945u);
  EXPECT_EQ(run.Map().blocks[35].y, 181);
  EXPECT_EQ(run.Map().settings.block.bw, 180);
  EXPECT_EQ(run.Map().settings.factors, kScale);
}

TEST_F(DisparityRunTest, PaintsBlocksAndMarkers) {
  controls.settings = {"12", "12", "18", "1"};
  DisparityRun run({left, right, output, measure}, controls, kScale, Recording(135));
  controls.on_yield = [&](int n) {
    // Stop in the second yield; the walk still searches block 3 before it ends.
    if (n == 2) run.Stop();
  };
  run.Start();
  ASSERT_EQ(blocks.size(), 3u);
  // Block 3 at x = 361: filled blue 127, black outline, red and green markers.
  EXPECT_EQ(output.Point(361 + 15, 1 + 15), Rgb(0, 0, 127));
  EXPECT_EQ(output.Point(361, 1), 0);
  EXPECT_EQ(output.Point(541, 90), 0);  // the far edge of the outline
  EXPECT_EQ(left.Point(361, 90), Rgb(255, 0, 0));
  // The right panel's green markers sit 270 units outside the block's edges: 361 − 270 = 91 and
  // 541 + 270 = 811.
  EXPECT_EQ(left.Point(361 - 15, 90), Rgb(9, 9, 9));  // the earlier marker is gone
  EXPECT_EQ(right.Point(361 - 270, 90), Rgb(0, 255, 0));
  EXPECT_EQ(right.Point(541 + 270, 90), Rgb(0, 255, 0));
  EXPECT_EQ(right.Point(361, 90), Rgb(9, 9, 9));
}

TEST(ProgressText, ShowsThePercentage) { EXPECT_EQ(ProgressText(42), "Progress: 42%"); }

TEST_F(DisparityRunTest, StopProcessesExactlyOneMoreBlock) {
  DisparityRun run({left, right, output, measure}, controls, kScale, Recording());
  controls.on_yield = [&](int n) {
    if (n != 10) return;
    run.Stop();
    EXPECT_TRUE(controls.Idle());  // at once, while the run is still active
    EXPECT_TRUE(run.Active());
  };
  run.Start();
  // Block 11 is searched, but BlockDone sees the run stopped and returns before yielding, so only
  // 10 yields happen.
  EXPECT_EQ(blocks.size(), 11u);
  EXPECT_EQ(controls.yields, 10);
  EXPECT_EQ(controls.beeps, 0);
  EXPECT_EQ(controls.progress[10], 0);  // the Stop
  EXPECT_EQ(controls.progress[11], 1);  // block 11 still reported its progress
  EXPECT_TRUE(controls.Idle());
  EXPECT_EQ(output.Drawings().size(), 2 * 11u);
}

TEST_F(DisparityRunTest, StopAfterTheLastBlockStillBeeps) {
  DisparityRun run({left, right, output, measure}, controls, kScale, Recording());
  controls.on_yield = [&](int n) {
    // A Stop in the last yield leaves the walk nothing more to do, so it still ends as a finished
    // grid.
    if (n == 945) run.Stop();
  };
  run.Start();
  EXPECT_EQ(blocks.size(), 945u);
  EXPECT_EQ(controls.beeps, 1);
  EXPECT_TRUE(controls.Idle());
}

TEST_F(DisparityRunTest, StartInsideTheYieldAfterAStopIsIgnored) {
  DisparityRun run({left, right, output, measure}, controls, kScale, Recording());
  controls.on_yield = [&](int n) {
    if (n != 3) return;
    run.Stop();
    run.Start();  // the button is enabled again; the first run is still on its way out
  };
  run.Start();
  // Stop at yield 3 plus the one further block makes 4; the nested Start added none.
  EXPECT_EQ(blocks.size(), 4u);
  EXPECT_TRUE(controls.Idle());
  run.Start();  // once it has ended, a Start runs again
  EXPECT_EQ(blocks.size(), 4u + 945u);
}

TEST_F(DisparityRunTest, RefusedSettingsTouchNoPanel) {
  output.Line(0, 0, 100, 100, Rgb(1, 2, 3), panels::BoxStyle::kFilled);
  // Each row breaks only the field at its own index: not a number, zero, empty, and an exponent
  // too large for a double.
  const SettingTexts refused[] = {{"abc", "12", "18", "1"},
                                  {"12", "0", "18", "1"},
                                  {"12", "12", "", "1"},
                                  {"12", "12", "18", "1e400"}};
  for (int field = 0; field < 4; ++field) {
    const SettingTexts& texts = refused[field];
    controls.settings = texts;
    controls.problems.clear();
    controls.refused_fields.clear();
    DisparityRun run({left, right, output, measure}, controls, kScale, Recording());
    run.Start();
    EXPECT_TRUE(blocks.empty());
    ASSERT_EQ(controls.problems.size(), 1u) << texts[0];
    EXPECT_EQ(controls.refused_fields, std::vector<int>{field});
    EXPECT_TRUE(run.Map().blocks.empty());
    EXPECT_TRUE(controls.Idle());
    EXPECT_FALSE(run.Running());
    // The line drawn before Start survives, and the left panel keeps its 8175 width, because the
    // map is never prepared.
    EXPECT_EQ(output.Drawings().size(), 1u);
    EXPECT_EQ(left.Width(), 8175);
  }
}

TEST_F(DisparityRunTest, AnErrorInsideTheSearchEndsTheRunIdle) {
  DisparityRun run({left, right, output, measure}, controls, kScale,
                   [&](const Panel&, const Panel&, BlockPosition at, const SearchSettings&) {
                     blocks.push_back({at.x, at.y});
                     // Throws on the fifth search; Start catches it and reports it with its
                     // message.
                     if (blocks.size() == 5) throw std::runtime_error("disk on fire");
                     return Match{0, true};
                   });
  run.Start();
  EXPECT_EQ(blocks.size(), 5u);
  EXPECT_TRUE(controls.Idle());
  ASSERT_EQ(controls.problems.size(), 1u);
  EXPECT_EQ(controls.problems[0], "The run stopped: disk on fire");
  EXPECT_EQ(controls.beeps, 0);
  EXPECT_FALSE(run.Active());
}

TEST_F(DisparityRunTest, AbandonedRunTouchesNoControlAfterTheYield) {
  DisparityRun run({left, right, output, measure}, controls, kScale, Recording());
  int calls_at_close = 0;
  controls.on_yield = [&](int n) {
    if (n != 7) return;
    run.Abandon();
    // Snapshot of the call count at the moment of Abandon; the run must add none after this.
    calls_at_close = controls.calls;
  };
  run.Start();
  EXPECT_EQ(controls.calls, calls_at_close);
  EXPECT_EQ(blocks.size(), 7u);
  EXPECT_FALSE(run.Running());
  EXPECT_FALSE(run.Active());
}

TEST_F(DisparityRunTest, ResizeDuringARunChangesColumnsFromTheNextRow) {
  DisparityRun run({left, right, output, measure}, controls, kScale, Recording());
  controls.on_yield = [&](int n) {
    if (n == 2) left.SetWidth(900);  // 5 columns of 180 from the next row on
  };
  run.Start();
  ASSERT_GT(blocks.size(), 40u);
  EXPECT_EQ(blocks[34].x, 6121);  // the first row keeps its 35 columns
  EXPECT_EQ(blocks[35].y, 181);
  EXPECT_EQ(blocks[39].x, 721);
  EXPECT_EQ(blocks[40].y, 361);
  // The first row keeps its 35 blocks, then 26 rows of 900 / 180 = 5.
  EXPECT_EQ(blocks.size(), 35u + 26 * 5);
  // This is the last of the 165 blocks. Its progress is still measured against the 921 expected
  // when the run began, so the bar ends at 17.
  EXPECT_EQ(controls.progress[36 + 26 * 5 - 2], 17);  // still against 921 expected
}

struct ResizeCase {
  const char* name;
  std::int32_t width;  // Picture1's width from the second yield on
  const char* note;    // empty: nothing to tell
};

void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.name; }

class ResizeNoteTest : public DisparityRunTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeNoteTest, AResizeDuringARunIsToldUntilTheNextRun) {
  const ResizeCase& c = GetParam();
  DisparityRun run({left, right, output, measure}, controls, kScale, Recording());
  controls.on_yield = [&](int n) {
    // The second yield falls in the first row, so the new width takes effect from row 2.
    if (n == 2) left.SetWidth(c.width);
  };
  run.Start();
  ASSERT_TRUE(controls.Idle());
  // Cleared when the map is erased, then told from the row that changed on;
  // the run's end leaves it.
  ASSERT_FALSE(controls.notes.empty());
  // Start clears the note before the walk begins.
  EXPECT_EQ(controls.notes.front(), "");
  EXPECT_EQ(controls.notes.back(), c.note);
  // A second note comes only when a change is told.
  EXPECT_EQ(controls.notes.size(), *c.note ? 2u : 1u);

  controls.on_yield = nullptr;
  run.Start();
  // A run without a resize clears the previous run's note.
  EXPECT_EQ(controls.notes.back(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Widths, ResizeNoteTest,
    ::testing::Values(
        ResizeCase{"Narrower", 900,
                   "Resized during the run: rows from 2 on are 5 blocks wide instead of 35 "
                   "(900 logical units, 60 px)"},
        ResizeCase{"NotAWholePixel", 187,
                   "Resized during the run: rows from 2 on are 2 blocks wide instead of 35 "
                   "(187 logical units, 12.47 px)"},
        ResizeCase{"SameBlocks", 6125, ""},  // 35 columns still: the map is as it would be
        ResizeCase{"NoBlockLeft", 0,
                   "Resized during the run: rows from 2 on are 0 blocks wide instead of 35 "
                   "(0 logical units, 0 px)"}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) { return info.param.name; });

TEST(ResizeNote, TellsTheLatestChangeAndHowManyThereWere) {
  const std::vector<RowWidth> once = {{1, 6165, 35}, {4, 900, 5}};
  EXPECT_EQ(ResizeNote(once, 15),
            "Resized during the run: rows from 4 on are 5 blocks wide instead of 35 (900 logical "
            "units, 60 px)");
  // Only the latest change is spelled out, 1 block to 34. The count, 3, is the widths after the
  // first, and the first change is at row 4.
  const std::vector<RowWidth> thrice = {{1, 6165, 35}, {4, 900, 5}, {6, 180, 1}, {9, 6000, 34}};
  EXPECT_EQ(ResizeNote(thrice, 15),
            "Resized during the run: rows from 9 on are 34 blocks wide instead of 1 (6000 logical "
            "units, 400 px; 3 changes, the first from row 4 on)");
  const std::vector<RowWidth> to_one = {{1, 6165, 35}, {2, 180, 1}};
  EXPECT_EQ(ResizeNote(to_one, 15),
            "Resized during the run: rows from 2 on are 1 block wide instead of 35 (180 logical "
            "units, 12 px)");
  EXPECT_EQ(ResizeNote({{1, 6165, 35}}, 15), "");
  EXPECT_EQ(ResizeNote({}, 15), "");
}

TEST(RunTimesText, ShowsMinutesAndSecondsAndHoursOnceThereAreAny) {
  EXPECT_EQ(RunTimesText(0, 0.0), "0:00 elapsed, about 0:00 left");
  // Elapsed time is truncated, so 59.9 shows 59. The time left is rounded first, so 60.4 becomes
  // 60, which is 1:00.
  EXPECT_EQ(RunTimesText(59.9, 60.4), "0:59 elapsed, about 1:00 left");
  EXPECT_EQ(RunTimesText(3725, 36000), "1:02:05 elapsed, about 10:00:00 left");
  EXPECT_EQ(RunTimesText(7, std::nullopt), "0:07 elapsed");
  // A negative time clamps to zero and NaN is treated as zero.
  EXPECT_EQ(RunTimesText(-3, std::numeric_limits<double>::quiet_NaN()),
            "0:00 elapsed, about 0:00 left");
}

TEST_F(DisparityRunTest, TheTimeLeftIsTheTimeABlockTookTimesTheBlocksLeft) {
  DisparityRun run({left, right, output, measure}, controls, kScale, Recording());
  controls.seconds = 1000;  // any starting point
  controls.on_yield = [&](int n) {
    controls.seconds += 2;           // each block takes two seconds
    if (n == 2) left.SetWidth(900);  // 5 columns from the next row on
  };
  run.Start();
  // One text a block and the idle reset's clearing.
  ASSERT_EQ(controls.times.size(), 35u + 26 * 5 + 1);
  // Block 1 took no time yet; block 10 took 18 seconds for 9 blocks of which
  // 10 are done, with 25 left in the row and 26 rows of 5 below.
  EXPECT_EQ(controls.times[0], "0:00 elapsed, about 0:00 left");
  // 9 yields of 2 s make 18 s over 10 blocks, or 1.8 s each. 155 blocks are left, and 1.8 × 155 =
  // 279 s, which is 4:39.
  EXPECT_EQ(controls.times[9], "0:18 elapsed, about 4:39 left");
  // The last block comes after 164 two-second yields, 328 s or 5:28, with nothing left.
  EXPECT_EQ(controls.times[35 + 26 * 5 - 1], "5:28 elapsed, about 0:00 left");
  EXPECT_EQ(controls.times.back(), "");
}

TEST_F(DisparityRunTest, TinyPictureWithNoExpectedBlockShowsOneHundred) {
  SetPictures(Picture(5, 5, 0), Picture(5, 5, 0));  // 75 units: (75/180)^2 < 1
  DisparityRun run({left, right, output, measure}, controls, kScale, Recording());
  run.Start();
  EXPECT_EQ(blocks.size(), 1u);
  // With no blocks expected, the first block already reports 100.
  EXPECT_EQ(controls.progress[0], 100);
  EXPECT_EQ(controls.beeps, 1);
}

TEST_F(DisparityRunTest, EmptyLeftPictureEndsAtOnceWithABeep) {
  // With no picture, the map is 0 by 0, the grid has no rows and the walk ends at once as
  // finished.
  left.SetPicture(nullptr);
  DisparityRun run({left, right, output, measure}, controls, kScale, Recording());
  run.Start();
  EXPECT_TRUE(blocks.empty());
  EXPECT_EQ(controls.beeps, 1);
  EXPECT_TRUE(controls.Idle());
}

TEST_F(DisparityRunTest, MapsAKnownShift) {
  // A textured scene whose right view sees everything 4 pixels further left.
  const Picture scene = test_pictures::Noise(96, 48, 11);
  // 96 × 48 px is 1440 × 720 units, or 8 × 4 blocks of 180. Range "6" is 90 units, and a 4-pixel
  // shift is 60 units.
  SetPictures(scene, test_pictures::ShiftedLeft(scene, 4));
  controls.settings = {"12", "12", "6", "1"};
  std::vector<std::int32_t> found;
  DisparityRun run({left, right, output, measure}, controls, kScale,
                   [&](const Panel& a, const Panel& b, BlockPosition at, const SearchSettings& s) {
                     const Match match = matching::FindDisparity(a, b, at, s);
                     found.push_back(match.disparity);
                     return match;
                   });
  run.Start();
  ASSERT_EQ(found.size(), 8u * 4);
  for (std::size_t k = 0; k < found.size(); ++k) {
    if (k % 8 == 7) continue;  // the right edge repeats its last column
    EXPECT_EQ(found[k], -60) << "block " << k;
  }
  EXPECT_EQ(output.Point(1 + 15, 1 + 15), Rgb(170, 0, 0));  // 60 of 90 units to the left
}

}  // namespace
}  // namespace app
