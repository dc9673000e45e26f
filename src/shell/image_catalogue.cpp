/*
 * Loads every picture the shell draws into the global `images` catalogue, plus the power-meter
 * icons, which go into the level-0 records of `catalogue.slot_table`. It also fills the fixed
 * skill prices and character profiles. load_graphics frees the two masks and runs load_sequence,
 * which sets the transparent colour first and then loads the fixed images, meter icons, block
 * pictures, block widths and sprite frames in that order. The block and sprite loops take their
 * frame counts from `anim`, so those tables must be filled before this runs. The meter icons sit
 * in the records that reset_catalogue_tables zeroes.
 */
#include "shell/image_catalogue.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/files.h"
#include "platform/text.h"
#include "shell/anim_tables.h"
#include "shell/catalogue_tables.h"

ImageCatalogue images;

namespace {

// load_all tries every number and names each missing one. stop_at_first_missing ends the series at
// its first gap and reports nothing.
enum StopRule { load_all, stop_at_first_missing };

// `needed`: a picture the game always has, so its absence is named on the
// error log (a numbered series that ends at its first gap is not).
int picture(const char* path, bool needed = false) {
  // A handle of -1 is a picture that did not load. Only a needed picture is named on the error
  // log.
  int handle = load_image(path, 0);
  if (handle == -1 && needed) report_open_failure("picture", path, OpenReport::only_missing);
  return handle;
}

// Loads numbers first..last of a numbered series into out[first..last].
void load_series(int* out, int first, int last, const char* pattern, StopRule rule) {
  char path[256];
  for (int n = first; n <= last; n++) {
    snprintf(path, sizeof path, pattern, n);
    out[n] = picture(path, rule == load_all);
    // Example: "img/etc/Num/%d.png" for 0..9 with image 3 missing leaves out[3] at -1, and
    // out[4..9] keep whatever they held before.
    if (out[n] == -1 && rule == stop_at_first_missing) return;
  }
}

void fill_skill_prices() {
  // Three prices per skill. Slot [3] of each skill is set to 0 below.
  static const int prices[skill_count][3] = {
      {1000, 2000, 6000}, {1000, 2000, 6000}, {1000, 2000, 6000},  {1000, 2000, 6000},
      {1000, 2000, 6000}, {1000, 2000, 6000}, {1000, 2000, 6000},  {1000, 2000, 6000},
      {2000, 4800, 8000}, {3000, 6000, 12000}, {2000, 8000, 20000}, {600, 1600, 3000},
  };
  for (int s = 0; s < skill_count; s++) {
    for (int l = 0; l < 3; l++) images.skill_prices[s][l] = prices[s][l];
    images.skill_prices[s][3] = 0;
  }
}

// Profile texts are stored as the drawing code reads them: code page 932.
void set_profile(CharacterProfile& p, const char* name, const char* type, const char* job) {
  // The record is reset first, so the bytes past each text are zero. Each converted text is cut to
  // 63 bytes.
  p = CharacterProfile{};
  snprintf(profile_name(p), 64, "%s", cp932(name));
  snprintf(profile_type(p), 64, "%s", cp932(type));
  snprintf(profile_job(p), 64, "%s", cp932(job));
}

void fill_profiles() {
  set_profile(images.player_profiles[0], "リオ・ハーケン", "機巧剣士", "真鍮竜の追跡者");
  set_profile(images.player_profiles[1], "セラ・ヴァルト", "術式射手", "古代炉の調律師");
  static const char* bosses[13][3] = {
      {" ガルム", " 獣型機兵", " 廃坑の番犬"},
      {" ネフラ", " 結晶体", " 氷窟の主"},
      {" ボルドー", " 重装機兵", " 鉄橋の門番"},
      {" シルフィード", " 風精", " 尖塔の歌い手"},
      {" マグナ", " 溶岩獣", " 炉心の守護者"},
      {" クロウリー", " 影術師", " 時計塔の管理人"},
      {" テスラ", " 雷機", " 発電所の暴走体"},
      {" ヴェイン", " 幽体", " 沈んだ聖堂の番人"},
      {" オルカ", " 水棲機獣", " 地下水路の主"},
      {" ファウスト", " 錬金術師", " 禁書庫の主"},
      {" ギガント", " 巨人機", " 外壁の防人"},
      {" アルマ", " 双子機", " 玉座の近衛"},
      {" ブラスワーム", " No Data", " No Data"},
  };
  // All 16 boss records are cleared, but only the first 13 are filled, so records 13..15 stay
  // empty.
  for (int i = 0; i < 16; i++) images.boss_profiles[i] = CharacterProfile{};
  for (int i = 0; i < 13; i++)
    set_profile(images.boss_profiles[i], bosses[i][0], bosses[i][1], bosses[i][2]);
}

void load_fixed_images() {
  ImageCatalogue& c = images;
  c.blocking_image = picture("img/etc/Blocking.png", true);
  // Sized 13 so the series can use indices 1..12 directly. The pieces are laid out left to right
  // at y 320: with widths 40 and 50, the first three sit at x 310, 350 and 400.
  int pieces[13] = {};
  load_series(pieces, 1, 12, "img/title/CPLG/CampanyLogo_%02d.png", load_all);
  for (int i = 0; i < 12; i++) {
    LogoPiece& p = c.logo_pieces[i];
    p.image = pieces[i + 1];
    image_size(p.image, &p.width, &p.height);
    p.y = 320;
    p.x = i == 0 ? 310 : c.logo_pieces[i - 1].x + c.logo_pieces[i - 1].width;
  }
  load_series(c.area_decide_images, 0, 31, "img/title/EreaDecide/EreaDecide%02d.png",
              stop_at_first_missing);
  c.chara_level_images[0] = picture("img/slotsetting/CharaLevel0.png", true);
  c.chara_level_images[1] = picture("img/slotsetting/CharaLevel1.png", true);
  load_series(c.num_images, 0, 9, "img/etc/Num/%d.png", stop_at_first_missing);
  load_series(c.trophy_frame_images, 0, 15, "img/etc/Trophy/%02d.png", stop_at_first_missing);
  load_series(c.trophy_name_images, 0, 31, "img/etc/Trophy/text/%02d.png", stop_at_first_missing);
  load_series(c.title_images, 0, 31, "img/title/TitleGraph%02d.png", stop_at_first_missing);
  load_series(c.button_images, 0, 31, "img/title/button/%02d.png", stop_at_first_missing);
  load_series(c.system_images, 0, 15, "img/title/system/%02d.png", stop_at_first_missing);
  load_series(c.music_images, 0, 31, "img/title/Music/%02d.png", stop_at_first_missing);
  load_series(c.title_trophy_images, 0, 31, "img/title/Trophy/%02d.png", stop_at_first_missing);
  load_series(c.demo_images, 0, 31, "img/title/Demo/%02d.png", stop_at_first_missing);
  load_series(c.demo_text_images, 0, 31, "img/title/Demo/text%02d.png", stop_at_first_missing);
  load_series(c.area_graph_images, 0, 31, "img/title/Erea/EreaGraph%02d.png",
              stop_at_first_missing);
  // These series are loaded by hand. Picture 8 of the slot menu is a mask, and the title menu's
  // two columns each stop at their own first gap.
  char path[256];
  for (int n = 0; n < 64; n++) {
    snprintf(path, sizeof path, "img/slotsetting/SlotSetting/SlotMenuGraph%02d.png", n);
    // This mask is the one load_graphics deletes before a reload.
    c.slot_menu_images[n] = n == 8 ? load_mask(path) : picture(path);
    if (c.slot_menu_images[n] == -1) break;
  }
  for (int n = 0; n < 16; n++) {
    snprintf(path, sizeof path, "img/title/%02d.png", n);
    c.title_menu_images[n][0] = picture(path);
    if (c.title_menu_images[n][0] == -1) break;
  }
  for (int n = 0; n < 16; n++) {
    snprintf(path, sizeof path, "img/title/text%02d.png", n);
    c.title_menu_images[n][1] = picture(path);
    if (c.title_menu_images[n][1] == -1) break;
  }
  load_series(c.slot_r_images, 0, 5, "img/slotsetting/SlotImg/r%02d.png", load_all);
  load_series(c.slot_f_images, 0, 5, "img/slotsetting/SlotImg/f%02d.png", load_all);
  load_series(c.area_face_images, 0, 15, "img/title/Erea/erea%02dface.png", stop_at_first_missing);
  load_series(c.area_select_images, 0, 1, "img/title/Erea/EreaSelect%02d.bmp", load_all);
  load_series(c.area_back_images, 0, 2, "img/title/Erea/EreaBack%d.png", load_all);
  load_series(c.fade_images, 0, 1, "img/title/FadeGraph%d.png", load_all);
  load_series(c.pause_images, 0, 13, "img/pause/%02d.png", load_all);
  load_series(c.wing_gauge_images, 0, 2, "img/etc/WingGauge%d.bmp", load_all);
  load_series(c.stage_end_images, 0, 31, "img/end/StageEnd/%02d.png", stop_at_first_missing);
  load_series(c.manual_images, 0, 31, "img/etc/manual/%02d.png", stop_at_first_missing);
  // Each of the two ending-text sets stops at its own first gap, so a missing 00/05 does not cut
  // off set 01.
  for (int ch = 0; ch < 2; ch++) {
    for (int n = 0; n < 32; n++) {
      snprintf(path, sizeof path, "img/end/Ending/text/%02d/%02d.png", ch, n);
      c.ending_text_images[ch][n] = picture(path);
      if (c.ending_text_images[ch][n] == -1) break;
    }
  }
  load_series(c.ending_images, 0, 31, "img/end/Ending/img/%02d.png", stop_at_first_missing);
  load_series(c.area_backgrounds, 0, 11, "img/bg/EreaBG%d.png", load_all);
  c.hp_image = picture("img/tres.png", true);
  c.number_period_image = picture("img/etc/NumberPeriod.bmp", true);
  load_series(c.number_images, 0, 9, "img/etc/Number%d.bmp", load_all);
  load_series(c.talk_portraits, 0, 31, "img/etc/TalkImg/TalkImg%02d.png", stop_at_first_missing);
}

void load_meter_icons() {
  char path[96];
  // Only segments 0..5 and options 0 and 1 get icons. A missing `_00` icon leaves -1, skips the
  // selected icon and that segment's later option, and moves on to the next segment. Example: a
  // missing Slot02_00_00 skips Slot02_01, and segment 3 is still loaded.
  for (int segment = 0; segment <= 5; segment++) {
    for (int option = 0; option <= 1; option++) {
      SlotEntry& entry = catalogue.slot_table[segment][option][0];
      snprintf(path, sizeof path, "img/slotsetting/Slot/Slot%02d_%02d_00.bmp", segment, option);
      entry.icon = picture(path);
      if (entry.icon == -1) break;
      snprintf(path, sizeof path, "img/slotsetting/Slot/Slot%02d_%02d_01.bmp", segment, option);
      entry.icon_selected = picture(path);
    }
  }
}

void load_block_images() {
  char path[96];
  for (int type = 0; type < block_types; type++) {
    // The frame count comes from the type's first record and is capped at block_frames.
    int frames = anim.block_anim_table[type][0].frame_count;
    for (int frame = 0; frame < frames && frame < block_frames; frame++) {
      snprintf(path, sizeof path, "img/block/Block%02d_%02d.bmp", type, frame);
      images.block_images[type][frame] = picture(path);
      // A type without its first picture ends the block pictures here.
      if (frame == 0 && images.block_images[type][0] == -1) return;
    }
  }
}

void record_block_widths() {
  // Widths are recorded up to the first type whose first record has a zero duration. Only frame
  // 0's picture is measured, so this must run after load_block_images.
  for (int type = 0; type < block_types && anim.block_anim_table[type][0].duration != 0; type++) {
    int w = 0, h = 0;
    image_size(images.block_images[type][0], &w, &h);
    anim.block_anim_table[type][0].image_w = w;
  }
}

// Sprite paths per category: the .bmp first, then (for most categories) the
// .png of the same name.
struct SpritePaths {
  const char* bmp;
  const char* png;  // nullptr: no second try, the handle stays -1
};
// Indexed by animation category. Category 0 has no paths and is skipped by the loader.
const SpritePaths sprite_paths[anim_categories] = {
    {nullptr, nullptr},
    {"img/chara/player/player%02d_%02d_%02d.bmp", nullptr},
    {"img/chara/enemy/enemy%02d_%02d_%02d.bmp", "img/chara/enemy/enemy%02d_%02d_%02d.png"},
    {"img/chara/boss/boss%02d_%02d_%02d.bmp", nullptr},
    {"img/effect/effect%02d_%02d_%02d.bmp", "img/effect/effect%02d_%02d_%02d.png"},
    {"img/item/item%02d_%02d_%02d.bmp", "img/item/item%02d_%02d_%02d.png"},
    {"img/systemeffect/systemeffect%02d_%02d_%02d.bmp",
     "img/systemeffect/systemeffect%02d_%02d_%02d.png"},
};

void load_sprite_frames() {
  char path[128];
  for (int kind = 0; kind < anim_kinds; kind++) {
    for (int variant = 0; variant < anim_variants; variant++) {
      // Example: enemy kind 3, variant 1, frame 2 tries "img/chara/enemy/enemy03_01_02.bmp" and
      // then the matching .png.
      for (int category = 1; category < anim_categories; category++) {
        AnimFrame* frames = anim.animation_table[category][kind][variant];
        int count = frames[0].frame_count;
        const SpritePaths& paths = sprite_paths[category];
        for (int frame = 0; frame < count && frame < anim_frames; frame++) {
          snprintf(path, sizeof path, paths.bmp, kind, variant, frame);
          frames[frame].image = picture(path);
          // Without a .png fallback (player and boss), a missing .bmp leaves -1 and the loop goes
          // on to the next frame. With a fallback, both failing stops the variant.
          if (frames[frame].image != -1 || !paths.png) continue;
          snprintf(path, sizeof path, paths.png, kind, variant, frame);
          frames[frame].image = picture(path);
          if (frames[frame].image == -1) break;  // the rest of the variant is skipped
        }
      }
    }
  }
}

void load_sequence() {
  images.logo_bar_image = 0;
  images.advice_panel_image = 0;
  images.title_mask = 0;
  fill_skill_prices();
  // Set before any load below, with pure green as the key colour.
  set_transparent_colour(0, 255, 0);
  load_fixed_images();
  load_meter_icons();
  fill_profiles();
  load_block_images();
  // Reads the sizes of the block pictures loaded by the line above.
  record_block_widths();
  images.extra_aura_image = picture("img/etc/ExtraAura.png");
  load_sprite_frames();
}

}  // namespace

void load_graphics() {
  // Masks outlive the image reload after a change of window mode: free the
  // two this loader and the title loaded, so that each reload loads them anew
  // without leaving the old ones behind.
  delete_mask(images.slot_menu_images[8]);
  // title_mask is set back to 0 by load_sequence itself.
  images.slot_menu_images[8] = 0;
  delete_mask(images.title_mask);
  // Each picture is read and sized here; its pixels are decoded by worker
  // threads in this order, ahead of the scenes that draw them.
  load_sequence();
}
