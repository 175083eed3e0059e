/*
 * Tests PlaneStore from the outside: the word planes match panels::Split for every pixel,
 * including negative and extreme colours; byte planes appear only when no colour is negative, and
 * the padding reads as 0. Planes are split once per live picture, a new picture gets its own
 * planes even at a reused address, planes already handed out stay readable, and no planes come
 * back for a null or empty picture. Threads asking for two pictures at once, in either order, all
 * get the same pair, and separate stores share nothing.
 */
#include "matching/picture_planes.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <thread>
#include <vector>

namespace matching {
namespace {

using panels::Colour;
using panels::Picture;

TEST(PicturePlanes, HoldTheComponentsOfEveryPixel) {
  // The negative colours make the store skip the byte planes, so every component here comes
  // through panels::Split.
  const Colour colours[] = {0,
                            panels::Rgb(1, 2, 3),
                            panels::Rgb(255, 255, 255),
                            -1,
                            -257,
                            std::numeric_limits<Colour>::min(),
                            std::numeric_limits<Colour>::max()};
  auto picture = std::make_shared<Picture>(7, 2, 0);
  for (int k = 0; k < 7; ++k) {
    picture->At(k, 0) = colours[k];
    // The second row holds the colours in reverse, so each colour is checked at a different column
    // in each row.
    picture->At(6 - k, 1) = colours[k];
  }
  PlaneStore store;
  const auto planes = store.Of(picture);
  ASSERT_TRUE(planes);
  EXPECT_EQ(planes->width, 7);
  EXPECT_EQ(planes->height, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 7; ++x) {
      const panels::ColourParts parts = panels::Split(picture->At(x, y));
      EXPECT_EQ(planes->Row(0, y)[x], parts.red) << x << "," << y;
      EXPECT_EQ(planes->Row(1, y)[x], parts.green) << x << "," << y;
      EXPECT_EQ(planes->Row(2, y)[x], parts.blue) << x << "," << y;
    }
  }
}

TEST(PicturePlanes, HoldBytesOnlyWhereNoColourIsNegative) {
  auto picture = std::make_shared<Picture>(5, 3, 0);
  for (int y = 0; y < 3; ++y) {
    // All components stay within 0 ... 255: at most 240, 200 and 255.
    for (int x = 0; x < 5; ++x) picture->At(x, y) = panels::Rgb(x * 60, y * 100, 255 - x - y);
  }
  // The largest colour is not negative, so the byte planes are still made.
  picture->At(4, 2) = std::numeric_limits<Colour>::max();
  PlaneStore store;
  const auto planes = store.Of(picture);
  ASSERT_TRUE(planes && planes->HasBytes());
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(planes->ByteRow(c, y)[x], planes->Row(c, y)[x]) << x << "," << y << "," << c;
      }
    }
  }
  // Whole vectors may be read past the last row: the padding reads as 0.
  for (int c = 0; c < 3; ++c) {
    for (std::size_t k = 0; k < kPlanePadding; ++k) {
      // Row 3 is one past the last row, which is where the padding of each plane begins.
      EXPECT_EQ(planes->ByteRow(c, 3)[k], 0);
      EXPECT_EQ(planes->Row(c, 3)[k], 0);
    }
  }
  // A copy at another address, where one negative colour leaves only the word planes.
  auto outside = std::make_shared<Picture>(*picture);
  outside->At(1, 1) = -1;
  const auto words_only = store.Of(outside);
  ASSERT_TRUE(words_only);
  EXPECT_FALSE(words_only->HasBytes());
  EXPECT_EQ(words_only->Row(0, 1)[1], -1);
}

TEST(PicturePlanes, AreSplitOncePerPictureAndFollowANewPicture) {
  PlaneStore store;
  auto first = std::make_shared<Picture>(4, 4, panels::Rgb(9, 9, 9));
  const auto planes = store.Of(first);
  // The same shared pointer comes back, so the picture was not split again.
  EXPECT_EQ(store.Of(first), planes);
  // Pictures that come and go, possibly at the same address, get their own;
  // planes handed out stay whole after the store drops them.
  for (int k = 0; k < 20; ++k) {
    // Each picture is freed at the end of its pass, so its entry expires and its address may be
    // reused.
    auto other = std::make_shared<Picture>(4, 4, panels::Rgb(k, 0, 0));
    EXPECT_EQ(store.Of(other)->Row(0, 3)[3], k);
  }
  EXPECT_EQ(planes->Row(0, 0)[0], 9);
  EXPECT_EQ(store.Of(first)->Row(0, 0)[0], 9);
  // A null picture and an empty picture both give null planes.
  EXPECT_FALSE(store.Of(nullptr));
  EXPECT_FALSE(store.Of(std::make_shared<Picture>()));
}

TEST(PicturePlanes, ManyThreadsAskingForTwoPicturesAtOnceGetEachSplitOnce) {
  for (int round = 0; round < 20; ++round) {
    PlaneStore store;
    const panels::PictureRef left = std::make_shared<Picture>(300, 200, panels::Rgb(round, 1, 2));
    const panels::PictureRef right = std::make_shared<Picture>(300, 200, panels::Rgb(3, round, 4));
    constexpr int kThreads = 8;
    std::array<std::array<std::shared_ptr<const PicturePlanes>, 2>, kThreads> got;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // Half ask in the other order, and one only for the right picture.
      threads.emplace_back([&, t] {
        got[t] = t == 0  ? std::array{store.Of(left), store.Of(right)}
                 : t % 2 ? store.OfBoth(&left, &right)
                         : [&] {
                             const auto both = store.OfBoth(&right, &left);
                             return std::array{both[1], both[0]};
                           }();
      });
    }
    for (std::thread& t : threads) t.join();
    for (const auto& planes : got) {
      ASSERT_TRUE(planes[0] && planes[1]);
      // Every thread holds thread 0's pointers, so each picture was split only once.
      EXPECT_EQ(planes[0], got[0][0]);
      EXPECT_EQ(planes[1], got[0][1]);
    }
    // The last pixel of the left picture holds round as its red component.
    EXPECT_EQ(got[0][0]->Row(0, 199)[299], round);
    EXPECT_EQ(got[0][1]->Row(1, 0)[0], round);
  }
  PlaneStore store;
  const panels::PictureRef picture = std::make_shared<Picture>(3, 3, 0);
  // A null second pointer leaves the second slot null.
  const auto both = store.OfBoth(&picture, nullptr);
  EXPECT_TRUE(both[0]);
  EXPECT_FALSE(both[1]);
}

TEST(PicturePlanes, StoresShareNothing) {
  PlaneStore one, other;
  const auto picture = std::make_shared<Picture>(3, 3, panels::Rgb(1, 2, 3));
  // Each store splits the picture for itself.
  EXPECT_NE(one.Of(picture), other.Of(picture));
  EXPECT_EQ(one.Of(picture), one.Of(picture));
}

}  // namespace
}  // namespace matching
