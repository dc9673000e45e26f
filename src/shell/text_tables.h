// The longer texts of the game: shop and reward descriptions, boss-room talk
// and advice. Shift-JIS bytes as the files hold them; an empty line is a text
// whose first byte is zero.
#pragma once

constexpr int slot_menu_entries = 16;
constexpr int slot_menu_pages = 4;
constexpr int slot_menu_lines = 8;
constexpr int talk_characters = 2;
constexpr int talk_conversations = 16;
constexpr int talk_pages = 32;
constexpr int talk_lines = 16;
constexpr int advice_groups = 128;
constexpr int advice_lines = 16;

struct TextTables {
  // Entry, page, line: the shop description of skill k is entry k page 0; the
  // reward text of boss room r is entry r - 13, pages 0 and 1.
  char slot_menu_text[slot_menu_entries][slot_menu_pages][slot_menu_lines][64];
  // Character, conversation (boss room - 13), page, line.
  char talk_text[talk_characters][talk_conversations][talk_pages][talk_lines][64];
  // 1 when the boss speaks on the page, 0 when the player does.
  int talk_speaker[talk_characters][talk_conversations][talk_pages];
  char advice_text[advice_groups][advice_lines][128];
};
extern TextTables texts;

void reset_text_tables();

// img/slotsetting/SlotSetting/SlotMenuText.csv
void read_slot_menu_text_csv();
// img/etc/TalkImg/TalkText.csv
void read_talk_text_csv();
// script/AdviceText.csv
void read_advice_text_csv();
