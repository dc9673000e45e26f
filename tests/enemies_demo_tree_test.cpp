// The demo tree's enemies: every kind can be met, the rows the routines rely
// on carry the values they need, and the placements show the rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;

struct Row {
  int w, h, speed_x, speed_y, hp, harmful, hittable, block_collide;
  double gravity;
};
struct Placement {
  int area, x, y, kind, group, respawn, param;
};

std::vector<std::string> lines_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> v;
  std::string l;
  while (std::getline(in, l)) v.push_back(l);
  return v;
}

std::vector<std::string> fields_of(const std::string& l) {
  std::vector<std::string> f;
  std::stringstream ss(l);
  std::string x;
  while (std::getline(ss, x, ',')) f.push_back(x);
  return f;
}

class EnemyDemoTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    status_ = make_demo_tree(dir_->path() + "/t", demo_tree_tables_only());
    for (int a = 0; a <= 12; ++a) {
      char rel[64];
      snprintf(rel, sizeof rel, "img/chara/enemy/EnemyPosition%02d.csv", a);
      std::vector<std::string> ls = lines_of(fs::path(dir_->path()) / "t" / rel);
      for (size_t i = 3; i < ls.size(); ++i) {
        std::vector<std::string> f = fields_of(ls[i]);
        if (f.size() != 8) continue;
        placements_.push_back({a, std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2]),
                               std::stoi(f[5]), std::stoi(f[6]), std::stoi(f[7])});
      }
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
    placements_.clear();
  }
  // Frame 0 of each variant of an enemy kind.
  static std::vector<Row> rows(int kind) {
    char rel[64];
    snprintf(rel, sizeof rel, "img/chara/enemy/Enemy%02dAnime.csv", kind);
    std::vector<std::string> ls = lines_of(fs::path(dir_->path()) / "t" / rel);
    std::vector<Row> v;
    bool first_of_variant = true;
    for (size_t i = 2; i < ls.size(); ++i) {
      if (!ls[i].empty() && ls[i][0] == '/') {
        first_of_variant = true;
        continue;
      }
      std::vector<std::string> f = fields_of(ls[i]);
      if (f.size() < 15 || !first_of_variant) continue;
      first_of_variant = false;
      v.push_back({std::stoi(f[5]), std::stoi(f[6]), std::stoi(f[7]), std::stoi(f[8]),
                   std::stoi(f[9]), std::stoi(f[10]), std::stoi(f[11]), std::stoi(f[13]),
                   std::stod(f[12])});
    }
    return v;
  }
  static std::set<int> placed_kinds() {
    std::set<int> s;
    for (const Placement& p : placements_) s.insert(p.kind);
    return s;
  }

  static TempDir* dir_;
  static int status_;
  static std::vector<Placement> placements_;
};
TempDir* EnemyDemoTreeTest::dir_ = nullptr;
int EnemyDemoTreeTest::status_ = -1;
std::vector<Placement> EnemyDemoTreeTest::placements_;

TEST_F(EnemyDemoTreeTest, EveryKindCanBeMet) {
  ASSERT_EQ(status_, 0);
  // Who creates whom: spawners and owners (a ring member broken by a shot
  // becomes kind 106), and the bosses of the rooms (every room boss is met).
  const std::multimap<int, int> creates = {
      {27, 28},   {37, 5},    {13, 14},   {17, 18},   {19, 20},   {25, 26},   {47, 48},   {51, 52},
      {59, 60},   {68, 69},   {89, 88},   {92, 93},   {95, 96},   {99, 100},  {129, 128},
      {105, 103}, {105, 104}, {105, 106}, {111, 108}, {111, 109}, {111, 110}, {112, 113},
      {112, 114}, {112, 115}, {118, 116}, {118, 117}, {119, 120}, {125, 124}, {124, 123},
      {123, 122}, {-1, 9},    {-1, 29},   {-1, 38},   {-1, 46},   {-1, 57},   {-1, 79},
      {-1, 80},   {-1, 81},   {-1, 73},   {-1, 78},   {-1, 86},   {-1, 89},   {-1, 107},
      {-1, 127},  {-1, 121},  {-1, 10},   {-1, 21},   {-1, 25}};
  std::set<int> met = placed_kinds();
  met.insert(-1);
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [from, to] : creates)
      if (met.count(from) && !met.count(to)) grew = met.insert(to).second;
  }
  for (int k = 3; k <= 130; ++k) EXPECT_TRUE(met.count(k)) << "enemy kind " << k;
  // Boss companions are not placed on their own: they follow a boss that
  // the scrolling areas do not have.
  for (int k : {57, 79, 80, 81, 107, 121}) EXPECT_FALSE(placed_kinds().count(k)) << k;
}

TEST_F(EnemyDemoTreeTest, PlacementsShowTheRules) {
  ASSERT_EQ(status_, 0);
  std::map<int, int> group_size;
  bool respawn = false;
  std::set<int> switch_areas, kinds = placed_kinds();
  for (const Placement& p : placements_) {
    if (p.group) group_size[p.group]++;
    respawn |= p.respawn == 1;
    if (p.kind == 65 || p.kind == 67) switch_areas.insert(p.area);
  }
  ASSERT_FALSE(group_size.empty());
  for (const auto& [g, n] : group_size) EXPECT_GE(n, 2) << "group " << g;
  EXPECT_TRUE(respawn);
  EXPECT_EQ(switch_areas, (std::set<int>{4, 9}));
  for (int k : {58, 64, 77}) EXPECT_TRUE(kinds.count(k)) << k;
  // The big composites stand well apart from their neighbours.
  for (const Placement& p : placements_) {
    if (p.kind != 105 && p.kind != 118 && p.kind != 119 && p.kind != 125) continue;
    for (const Placement& q : placements_)
      if (&q != &p && q.area == p.area) {
        EXPECT_GE(std::abs(q.x - p.x), 1200) << p.kind;
      }
  }
  // Rows that name a slot-like param: none.
  for (const Placement& p : placements_)
    if (p.kind != 99 && p.kind != 101) {
      EXPECT_EQ(p.param, 0) << p.kind;
    }
}

TEST_F(EnemyDemoTreeTest, WalkersFallAndFliersHang) {
  ASSERT_EQ(status_, 0);
  for (int k : {5, 23, 30, 39, 74, 77, 84, 87, 95, 96, 37, 50}) {
    std::vector<Row> r = rows(k);
    ASSERT_FALSE(r.empty()) << k;
    EXPECT_EQ(r[0].gravity, 1.0) << k;
    EXPECT_NE(r[0].block_collide, 0) << k;
  }
  // Boss 1's rain and the thrown or dropped kinds burst on the first block
  // they overlap; block collision would seat them on the block, and the
  // area would fill with walkers that never burst.
  for (int k : {9, 48, 60, 69}) {
    std::vector<Row> r = rows(k);
    ASSERT_FALSE(r.empty()) << k;
    EXPECT_EQ(r[0].gravity, 1.0) << k;
    EXPECT_EQ(r[0].block_collide, 0) << k;
  }
  // Everything placed above the floor hangs there: no gravity, no base fall.
  for (const Placement& p : placements_) {
    if (p.y >= 592) continue;
    std::vector<Row> r = rows(p.kind);
    ASSERT_FALSE(r.empty()) << p.kind;
    EXPECT_EQ(r[0].gravity, 0.0) << p.kind;
    EXPECT_EQ(r[0].speed_y, 0) << p.kind;
  }
  for (int k : {7, 11, 13, 16, 42, 82, 86, 90, 98, 102, 126, 127, 128, 130, 103, 117, 120}) {
    std::vector<Row> r = rows(k);
    EXPECT_EQ(r[0].gravity, 0.0) << k;
    EXPECT_EQ(r[0].speed_y, 0) << k;
  }
}

TEST_F(EnemyDemoTreeTest, RowsCarryWhatTheRoutinesRead) {
  ASSERT_EQ(status_, 0);
  EXPECT_EQ(rows(124).size(), 4u);  // the grid's four corners
  EXPECT_EQ(rows(25)[0].gravity, 0.0);
  EXPECT_LT(rows(39)[1].speed_y, 0);  // the woken leaper jumps up
  EXPECT_GT(rows(39)[1].hp, 0);
  EXPECT_GT(rows(58)[2].speed_x, 0);
  EXPECT_EQ(rows(65)[0].hp, 30);
  EXPECT_GT(rows(103)[0].hp, 500);  // ring members are armoured
  EXPECT_GT(rows(86)[0].speed_x, 0);
  EXPECT_GT(rows(14)[0].speed_x, 0);
  EXPECT_EQ(rows(118)[0].hittable, 0);
  EXPECT_EQ(rows(81)[1].w, 60);
}

}  // namespace
