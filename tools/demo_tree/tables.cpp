// The CSV tables: header lines, then rows of a fixed number of fields, every
// line ending in a line feed; a line starting with '/' separates variants,
// block types, talk pages and advice groups. Texts are code page 932.
#include <algorithm>
#include <string>
#include <vector>

#include "tree.h"

namespace {

std::string row(const std::vector<std::string>& fields) { return csv_row(fields); }

std::string num(long v) { return std::to_string(v); }

void write_anim_tables(Tree& tree) {
  for (const KindSpec& s : demo_kinds()) {
    std::string csv = fmt("demo animation table %s kind %d\n", category_name(s.category), s.kind);
    csv +=
        "name,frame,duration,offset x,offset y,width,height,speed x,speed y,hp,harmful,"
        "hittable,gravity,block collide,blockable,-,-,-,-\n";
    for (int v = 0; v < s.variants; v++) {
      if (v) csv += fmt("/ variant %d\n", v);
      for (int f = 0; f < s.frames; f++) {
        RowValues r{s.duration, 0,          0,         s.w,        s.h,
                    s.speed_x,  s.speed_y,  s.hp,      s.harmful,  s.hittable,
                    s.gravity,  s.block_collide, s.blockable};
        switch (s.category) {
          case 1: tune_player_row(s, v, f, r); break;
          case 2: tune_enemy_row(s, v, f, r); break;
          case 3: tune_boss_row(s, v, f, r); break;
          case 4: tune_effect_row(s, v, f, r); break;
          default: break;
        }
        csv += row({fmt("v%df%d", v, f), num(f), num(r.duration), num(r.offset_x),
                    num(r.offset_y), num(r.w), num(r.h), num(r.speed_x), num(r.speed_y),
                    num(r.hp), num(r.harmful), num(r.hittable), fmt("%.1f", r.gravity),
                    num(r.block_collide), num(r.blockable), "0", "0", "0", "0"});
      }
    }
    tree.write(anim_csv_path(s.category, s.kind), csv);
  }
}

void write_block_anime(Tree& tree) {
  std::string csv = "demo block animation table\n";
  csv += "name,frame,duration,offset x,offset y,-,solid,breakable,crumbling\n";
  for (int t = 0; t < kBlockTypes; t++) {
    BlockTypeSpec b = block_type(t);
    if (t) csv += fmt("/ type %d\n", t);
    for (int f = 0; f < b.frames; f++)
      csv += row({fmt("t%d", t), num(f), "12", "0", "0", "0", num(b.solid), num(b.breakable),
                  num(b.crumbling)});
  }
  tree.write("img/Block/BlockAnime.csv", csv);
}

void write_slot_table(Tree& tree) {
  struct Option {
    int segment, option, levels, base, step;
    const char* name;
  };
  static constexpr Option kOptions[] = {
      {0, 0, 7, 8, 4, "SPEED"},  {1, 0, 5, 10, 5, "HOVER"}, {1, 1, 5, 10, 5, "DASH"},
      {2, 0, 5, 12, 6, "WIDE"},  {3, 0, 5, 12, 6, "WAVE"},  {4, 0, 5, 15, 5, "POWER"},
      {5, 0, 2, 40, 20, "EXTRA"},
  };
  std::string csv = "demo power meter catalogue\nsegment,option,level,cost,name,-\n";
  for (const Option& o : kOptions)
    for (int l = 0; l < o.levels; l++)
      csv += row({num(o.segment), num(o.option), num(l), num(o.base + o.step * l), o.name, "0"});
  tree.write("img/slotsetting/Slot/Slot.csv", csv);
}

}  // namespace

const AreaShape kAreas[13] = {
    {753, 24576, 6616, 192}, {549, 23520, 7488, 192}, {767, 24000, 7136, 160},
    {767, 24320, 7392, 544},  {767, 24672, 6400, 256}, {767, 23872, 5952, 96},
    {767, 24352, 6464, 256},  {767, 24512, 5726, 288}, {767, 25408, 5696, 224},
    {767, 23264, 5728, 288},  {767, 24800, 6688, 192}, {767, 30112, 5817, 128},
    {767, 4192, 4192, 576},
};

namespace {

void write_item_positions(Tree& tree) {
  std::string csv = "demo hidden items\nx,y,kind,-,-,-\n";
  // Areas 0 to 7 keep a treasure and, in every other area, a box that holds
  // the second one; the later areas, which have no treasure flags, hold loose
  // keys.
  for (int a = 0; a < 13; a++)
    for (int k = 0; k < 2; k++) {
      int x = kAreas[a].scroll_start + 900 + k * 1800;
      const char* kind = a >= 8 ? "2" : (k == 1 && a % 2 == 0 ? "0" : "1");
      csv += row({num(x), num(k ? 420 : 560), kind, "0", "0", "0"});
    }
  tree.write("img/item/ItemPosition.csv", csv);
}

std::string block_file(std::vector<BlockRow> blocks, int area) {
  std::sort(blocks.begin(), blocks.end(), [](const BlockRow& a, const BlockRow& b) {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  });
  std::string csv = fmt("demo block layout of area %d\n", area);
  csv += "world x and y in pixels, size in 8-pixel cells\n";
  csv += "x,y,type,w,h,-,-,-,carry,-\n";
  for (const BlockRow& b : blocks)
    csv += row({num(b.x), num(b.y), num(b.type), num(b.w_cells), num(b.h_cells), "0", "0", "0",
                num(b.carry), "0"});
  return csv;
}

}  // namespace

void add_block(std::vector<BlockRow>& v, int x, int y, int type, int carry) {
  BlockTypeSpec s = block_type(type);
  v.push_back({x, y, type, s.w / 8, s.h / 8, carry});
}

std::string csv_row(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); i++) out += (i ? "," : "") + fields[i];
  return out + "\n";
}

namespace {

// A scrolling area: a floor of 64-pixel tiles from the left wall past the
// goal, raised platforms, steps, crumbling and breakable blocks and a short
// conveyor along the way.
std::vector<BlockRow> scrolling_blocks(int a) {
  std::vector<BlockRow> v;
  const int end = kAreas[a].goal_x + 1600;
  for (int x = 64; x < end; x += 64) add_block(v, x, 640, a % 10);
  for (int y = 0; y < 640; y += 64) {
    add_block(v, 0, y, 1);
    add_block(v, end, y, 1);
  }
  add_block(v, 0, 640, 1);
  add_block(v, end, 640, 1);
  const int first = kAreas[a].scroll_start + 1400;
  for (int x = first, i = 0; x < kAreas[a].goal_x - 400; x += 1200, i++) {
    switch (i % 5) {
      case 0:  // a platform of bricks
        for (int j = 0; j < 6; j++) add_block(v, x + 32 * j, 512, 10 + a % 10);
        break;
      case 1:  // steps up and down
        add_block(v, x, 576, 2);
        add_block(v, x + 64, 512, 2);
        add_block(v, x + 128, 576, 2);
        break;
      case 2:  // crumbling bridge high up, with breakable blocks below
        for (int j = 0; j < 5; j++) add_block(v, x + 32 * j, 448, 20 + j % 5);
        add_block(v, x + 64, 608, 30);
        add_block(v, x + 96, 608, 31);
        break;
      case 3:  // animated blocks and a conveyor
        for (int j = 0; j < 4; j++) add_block(v, x + 32 * j, 544, 40 + j, j == 0 ? 2 : 0);
        break;
      default:  // scenery
        add_block(v, x, 608, 150 + a % 10);
        add_block(v, x + 64, 608, 151 + a % 10);
        break;
    }
  }
  return v;
}

// A room one screen wide: floor, side walls; scroll_x is 767 there, so the
// screen spans world x 767 to 2047.
std::vector<BlockRow> room_blocks(int area) {
  std::vector<BlockRow> v;
  const int left = 767;
  // Boss rooms: the floor's top at 672, where a boss of 60 pixels stands
  // with its top at 612 (boss 3's low teleports, the final boss's ground
  // spawns, boss 9's trail makers), and walls on both sides that stop the
  // dashes and glides.
  const int floor_y = area == 26 ? 688 : 672;
  for (int x = left - 32; x < left + 1280 + 32; x += 32) add_block(v, x, floor_y, 10 + area % 10);
  for (int y = 0; y < floor_y; y += 32) {
    add_block(v, left - 32, y, 11);
    add_block(v, left + 1280, y, 11);
  }
  if (area == 26) {
    // The hub: three floors of three ledges under the doors.
    for (int y : {224, 416, 608})
      for (int x0 : {128, 576, 1024})
        for (int j = 0; j < 6; j++) add_block(v, left + x0 + 32 * j, y, 12);
  } else {
    add_block(v, left + 256, 560, 13);
    add_block(v, left + 288, 560, 13);
    add_block(v, left + 960, 560, 13);
    add_block(v, left + 992, 560, 13);
  }
  return v;
}

void write_placements(Tree& tree) {
  for (int area = 0; area <= 34; area++) {
    std::vector<BlockRow> blocks = area <= 12 ? scrolling_blocks(area) : room_blocks(area);
    add_stage_blocks(blocks, area);
    tree.write(fmt("img/block/BlockPosition%02d.csv", area), block_file(blocks, area));
  }
  for (int a = 0; a <= 12; a++)
    tree.write(fmt("img/chara/enemy/EnemyPosition%02d.csv", a), enemy_placement_csv(a));
}

// ---- texts ----

void write_slot_menu_text(Tree& tree) {
  static const char* const kSkills[12] = {
      "ウェポン１：ロックオンショット", "ウェポン２：スプリットボム", "ウェポン３：フリーズショット",
      "ウェポン４：チャージショット",   "ウェポン５：ブロックスパーク", "ウェポン６：ロングレンジ",
      "ウェポン７：トレイルウェーブ",   "ウェポン８：ブレードリング", "残機アップ",
      "体力アップ",                     "ショット威力アップ",           "トレースバースト",
  };
  std::string csv = "demo shop and reward texts\nentry,page,line,text,-\n";
  for (int k = 0; k < 12; k++) {
    const std::string title = kSkills[k];
    const char* lines[8] = {"", "", "", "", "", "", "", ""};
    std::string l0 = "【" + title + "】";
    lines[0] = l0.c_str();
    if (k < 8) {
      lines[1] = "エリアをクリアすると購入できます。";
      lines[2] = "レベルを上げると性能が強化されます。";
      lines[3] = "武器メニューから選んで使います。";
    } else {
      lines[1] = "いつでも購入できる基本能力です。";
      lines[2] = "最大レベルは３です。";
    }
    for (int l = 0; l < 8; l++)
      csv += row({num(k), "0", num(l), to_cp932(lines[l], tree), "0"});
    if (k < 8) {
      // Page 1 continues the reward text of the area's first clear.
      const std::string reward[3] = {"新しい武器を手に入れた！", "ＳＰＥＣＩＡＬ＆ＳＴＡＴＵＳで強化できます。",
                                     "ボタンを押して地図に戻ります。"};
      for (int l = 0; l < 3; l++) csv += row({num(k), "1", num(l), to_cp932(reward[l], tree), "0"});
    }
  }
  tree.write("img/slotsetting/SlotSetting/SlotMenuText.csv", csv);
}

void write_talk_text(Tree& tree) {
  static const char* const kBoss[] = {
      "よく来たな。ここから先へは通さん。", "お前の噂は聞いている。",
      "この歯車の音が聞こえるか？",         "ここが最後の部屋だ。",
  };
  static const char* const kPlayer[2][3] = {
      {"道をあけてもらうよ。", "トレースは返してもらう！", "行くよ！"},
      {"速さなら負けない。", "ここで止まるつもりはない。", "勝負だ！"},
  };
  std::string csv = "demo boss room talk: character,conversation,speaker,text,-\n";
  bool first = true;
  for (int c = 0; c < 2; c++) {
    for (int conv = 0; conv <= 12; conv++) {
      const int pages = 3 + conv % 2;
      for (int p = 0; p < pages; p++) {
        if (!first) csv += "/\n";
        first = false;
        const int speaker = p % 2 == 0 ? 1 : 0;
        std::vector<std::string> lines;
        if (speaker) {
          lines.push_back(fmt("ボス%02d：", conv + 1));
          lines.push_back(kBoss[(conv + p) % 4]);
        } else {
          lines.push_back(c ? "フィオ：" : "リオ：");
          lines.push_back(kPlayer[c][(conv + p) % 3]);
        }
        for (size_t l = 0; l < lines.size(); l++)
          csv += row({num(c), num(conv), num(speaker), to_cp932(lines[l], tree), "0"});
      }
    }
  }
  csv += "/\n";
  tree.write("img/etc/TalkImg/TalkText.csv", csv);
}

void write_advice_text(Tree& tree) {
  static const char* const kTips[] = {
      "ジャンプ中にもショットは撃てます。",
      "トレースを集めてパワーメーターを伸ばしましょう。",
      "敵の攻撃は左右キーを押した瞬間に防げます。",
      "崩れる足場の上では立ち止まらないように。",
      "ボスには弱点の武器があります。",
      "スペシャル＆ステータスで体力を上げると楽になります。",
  };
  std::string csv = "demo advice: group,text,-\n";
  for (int g = 0; g <= 40; g++) {
    if (g) csv += "/\n";
    csv += row({num(g), to_cp932(fmt("アドバイス%02d", g), tree), "0"});
    csv += row({num(g), to_cp932(kTips[g % 6], tree), "0"});
    csv += row({num(g), to_cp932(kTips[(g + 1) % 6], tree), "0"});
  }
  tree.write("script/AdviceText.csv", csv);
}

}  // namespace

void write_tables(Tree& tree) {
  write_slot_menu_text(tree);
  write_block_anime(tree);
  write_slot_table(tree);
  write_anim_tables(tree);
  write_item_positions(tree);
  write_talk_text(tree);
  write_advice_text(tree);
  write_placements(tree);
}

// Voices per boss room and character: one for every talk page and one more
// (the talk plays voice page + 1), at least up to 08 (the options screen's
// sample voice/00/01/08.mp3); the final room needs up to 26.
int voice_count(int room) { return room == 12 ? 27 : std::max(9, 3 + room % 2 + 2); }
