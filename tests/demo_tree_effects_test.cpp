// The demo tree's effect animation tables carry what the effect routines rely
// on: the variants a routine sets, non-zero base speeds for kinds that fly by
// them, zero speeds for kinds that start moving only while their speed is 0,
// gravity 1.0 where a routine tests it, hit points to live on, and harmless
// player shots, markers, pickups and flashes. Read with the game's own reader
// from a tree the generator writes for these tests alone.
#include <unistd.h>

#include <string>

#include "shell/anim_tables.h"
#include "test_support.h"

namespace {

class DemoTreeEffectsTest : public GameTest {
 protected:
  static void SetUpTestSuite() {
    reset_anim_tables();
    dir_ = new TempDir();
    std::string demo = dir_->path() + "/t";
    status_ = make_demo_tree(demo, demo_tree_tables_only());
    char cwd[4096];
    if (status_ != 0 || !getcwd(cwd, sizeof cwd)) return;
    if (chdir(demo.c_str()) != 0) return;
    char path[256];
    for (int k = 0; k < 128; ++k)
      if (anim_csv_path(4, k, path, sizeof path)) read_anim_csv(k, 4, path);
    read_ok_ = anim.kind_read[4][0] != 0;
    tables_ = new AnimTables(anim);
    if (chdir(cwd) != 0) read_ok_ = false;
  }
  static void TearDownTestSuite() {
    delete tables_;
    tables_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }
  // The generator's status beside whether the tables were read, for the
  // message of a failed start.
  static ::testing::AssertionResult ready() {
    if (status_ != 0)
      return ::testing::AssertionFailure() << "the demo tree generator failed (status " << status_
                                           << ")";
    if (!read_ok_) return ::testing::AssertionFailure() << "the effect tables were not read";
    return ::testing::AssertionSuccess();
  }
  static const AnimFrame& row(int kind, int variant, int frame = 0) {
    return tables_->animation_table[4][kind][variant][frame];
  }
  static int variants(int kind) {
    int n = 0;
    while (n < anim_variants && row(kind, n).frame_count > 0) ++n;
    return n;
  }
  static TempDir* dir_;
  static int status_;
  static bool read_ok_;
  static AnimTables* tables_;
};
TempDir* DemoTreeEffectsTest::dir_ = nullptr;
int DemoTreeEffectsTest::status_ = -1;
bool DemoTreeEffectsTest::read_ok_ = false;
AnimTables* DemoTreeEffectsTest::tables_ = nullptr;

TEST_F(DemoTreeEffectsTest, VariantsThatRoutinesAndSpawnersUseExist) {
  ASSERT_TRUE(ready());
  struct Case {
    int kind, highest;
  } cases[] = {{0, 7},   {55, 7},  {79, 1}, {91, 1}, {93, 1}, {95, 5}, {97, 1}, {98, 1},  {100, 3},
               {102, 3}, {103, 1}, {57, 1}, {11, 1}, {12, 1}, {19, 2}, {24, 1}, {30, 1},  {32, 2},
               {39, 4},  {63, 1},  {70, 2}, {71, 3}, {86, 2}, {88, 1}, {89, 1}, {118, 1}, {119, 1},
               {108, 7}};
  for (const Case& c : cases) EXPECT_GT(variants(c.kind), c.highest) << "effect " << c.kind;
}

TEST_F(DemoTreeEffectsTest, EverySpawnedKindLivesAndPickupsTakeOneTouch) {
  ASSERT_TRUE(ready());
  const int unused[] = {2, 7, 8, 9, 15, 46, 47, 49, 51, 74, 81};
  for (int k = 0; k <= 120; ++k) {
    bool skip = false;
    for (int u : unused) skip |= u == k;
    if (skip) continue;
    for (int v = 0; v < variants(k); ++v) EXPECT_GE(row(k, v).hp, 1) << "effect " << k << " v" << v;
  }
  EXPECT_LE(row(11, 0).hp, 10);
  EXPECT_GT(row(11, 0).width, 0);
  EXPECT_GT(row(88, 0).width, 0);
  EXPECT_GT(row(88, 0).height, 0);
}

TEST_F(DemoTreeEffectsTest, BaseSpeedsAndGravityTheRoutinesRelyOn) {
  ASSERT_TRUE(ready());
  // 18: boss 1's volley has no end of its own; standing still it would pile
  // up at the boss for the whole fight.
  for (int k : {0, 1, 22, 55, 69, 71, 79, 84, 90, 104, 83, 89, 67, 10, 18, 108})
    EXPECT_NE(row(k, 0).speed_x, 0) << "effect " << k << " flies by its base speed";
  EXPECT_NE(row(29, 0).speed_y, 0);
  struct Zero {
    int kind, variant;
  } zero[] = {{4, 0},  {24, 0},  {75, 0},  {91, 0},  {91, 1},  {97, 0},
              {97, 1}, {115, 0}, {116, 0}, {118, 1}, {119, 0}, {119, 1}};
  for (const Zero& z : zero) {
    EXPECT_EQ(row(z.kind, z.variant).speed_x, 0) << "effect " << z.kind << " v" << z.variant;
    EXPECT_EQ(row(z.kind, z.variant).speed_y, 0) << "effect " << z.kind << " v" << z.variant;
  }
  EXPECT_EQ(row(83, 0).speed_y, 0);
  EXPECT_EQ(row(93, 0).speed_y, 0);
  EXPECT_EQ(row(24, 1).gravity_factor, 1.0f);
  EXPECT_EQ(row(24, 0).gravity_factor, 0.0f);
}

TEST_F(DemoTreeEffectsTest, PlayerShotsMarkersAndFlashesDoNotHurt) {
  ASSERT_TRUE(ready());
  const int harmless[] = {0,  3,  4,  5,  6,  11, 12, 14, 20, 48,  50,  52,  55,  56, 57, 58,
                          60, 61, 62, 63, 64, 68, 69, 70, 76, 77,  78,  79,  80,  84, 85, 87,
                          91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 120};
  for (int k : harmless)
    for (int v = 0; v < variants(k); ++v)
      for (int f = 0; f < row(k, v).frame_count; ++f)
        EXPECT_EQ(row(k, v, f).harmful, 0) << "effect " << k << " v" << v << " f" << f;
  for (int k : {1, 13, 22, 33, 34, 71, 88, 90, 106, 117})
    EXPECT_EQ(row(k, 0).harmful, 1) << "effect " << k;
  EXPECT_EQ(row(118, 0).harmful, 0);  // the mortar launcher
  EXPECT_EQ(row(118, 1).harmful, 1);  // its shells
}

}  // namespace
