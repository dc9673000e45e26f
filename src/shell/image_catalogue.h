// Image handles by table and number, the skill prices and the profiles.
//
// A handle is -1 when its file failed to load and 0 when it was never loaded.
#pragma once

struct LogoPiece {
  int x = 0;
  int y = 0;
  int image = 0;
  int width = 0;
  int height = 0;
};

struct CharacterProfile {
  char texts[8][64] = {};
};
// The three texts that are shown.
inline char* profile_name(CharacterProfile& p) { return p.texts[0]; }
inline char* profile_type(CharacterProfile& p) { return p.texts[1]; }
inline char* profile_job(CharacterProfile& p) { return p.texts[2]; }

constexpr int skill_count = 12;

struct ImageCatalogue {
  int blocking_image = 0;
  LogoPiece logo_pieces[12];
  int area_decide_images[32] = {};
  int chara_level_images[2] = {};
  int num_images[10] = {};
  int trophy_frame_images[16] = {};
  int trophy_name_images[32] = {};
  int title_images[32] = {};
  int button_images[32] = {};
  int system_images[16] = {};
  int music_images[32] = {};
  int title_trophy_images[32] = {};
  int demo_images[32] = {};
  int demo_text_images[32] = {};
  int area_graph_images[32] = {};
  int slot_menu_images[64] = {};  // number 8 is a mask handle
  int title_menu_images[16][2] = {};
  int slot_r_images[6] = {};
  int slot_f_images[6] = {};
  int area_face_images[16] = {};
  int area_select_images[2] = {};
  int area_back_images[3] = {};
  int fade_images[2] = {};
  int pause_images[14] = {};
  int wing_gauge_images[3] = {};
  int stage_end_images[32] = {};
  int manual_images[32] = {};
  int ending_text_images[2][32] = {};
  int ending_images[32] = {};
  int area_backgrounds[12] = {};
  int hp_image = 0;
  int number_period_image = 0;
  int number_images[10] = {};
  int talk_portraits[32] = {};
  int block_images[256][16] = {};
  int extra_aura_image = 0;

  // Loaded by their screens when first needed; load_graphics sets them back
  // to 0 so that after the window-mode reload (which deletes every image)
  // they are loaded anew instead of drawing a stale handle.
  int logo_bar_image = 0;
  int advice_panel_image = 0;
  int title_mask = 0;

  int skill_prices[skill_count][4] = {};
  CharacterProfile player_profiles[2];
  CharacterProfile boss_profiles[16];
};
extern ImageCatalogue images;

// Loads every image of the catalogue and sets the prices and profiles. Run at
// start-up and again after a change of window mode.
void load_graphics();
