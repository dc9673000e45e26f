// The save file: every setting and all progress kept between runs, one
// block of 892 bytes written whole to SaveData.dat.
//
// The file is the raw image of SaveData: little-endian 32-bit signed
// integers in the order of the fields below, no header. It is read and
// written with the C library and POSIX calls only, never through the file
// streams (so never from an archive).
#pragma once
#include <cstdint>
#include <string>

constexpr int save_slot_count = 3;
constexpr int skill_level_count = 14;  // 0..11 used, 12 and 13 reserved
constexpr int used_skill_count = 12;
constexpr int save_trophy_count = 32;  // 0..11 used
constexpr int area_flag_count = 16;    // per slot: areas 0..12 used
constexpr int treasure_flag_count = 16;  // per slot: entry 2a + k, areas 0..7
constexpr int save_file_size = 892;

struct SaveSlot {
  int trace_balance = 0;  // traces banked, spent in the shop
  int character = 0;      // 0 or 1
  int skill_levels[skill_level_count] = {};  // 0..3 per shop skill
};

struct SaveData {
  int window_mode = 0;  // 1 windowed, 0 full screen
  int bgm_volume = 0;
  int se_volume = 0;
  int voice_volume = 0;
  int button_map[16] = {};  // entry E: physical button (1..16) of action E
  int game_cleared[save_slot_count] = {};
  int trophies[save_trophy_count] = {};
  SaveSlot slots[save_slot_count] = {};
  int slot_used[save_slot_count] = {};
  int area_cleared[save_slot_count][area_flag_count] = {};
  int treasure_found[save_slot_count][treasure_flag_count] = {};
  int damage_count[save_slot_count] = {};
  int install_count[save_slot_count] = {};
  int blocking_count[save_slot_count] = {};
  int play_frames[save_slot_count] = {};  // stage frames played
  int kill_count[save_slot_count] = {};
  int special_install_count[save_slot_count] = {};
  int reserved[3] = {};  // kept and written back as read
};
extern SaveData save_data;

// Where the save file lives: "SaveData.dat" in the working directory unless
// set otherwise (tests, the runner's --save). Not part of the game state:
// reset_game_state leaves it alone.
const char* save_file_path();
void set_save_file_path(const char* path);

// Reads the save file into save_data and the button bindings. A missing file
// is created with the default settings. Values the game uses as table
// indexes, and the volumes (0..100), are brought into range (volumes with a
// message on standard error).
// - A file of another size than 892 bytes is read as far as it goes over the
//   defaults (bytes past 892 are not read), with a message on screen and on
//   standard error giving the size; the next save keeps it first as
//   "<name>.wrong-size".
// - A file that is there but cannot be read gives the defaults and the error
//   on screen and on standard error; the next save keeps it first as
//   "<name>.unreadable".
// - A path that is no regular file (a directory, a named pipe, a device) is
//   never opened: the defaults, the error on screen and on standard error
//   naming what it is, and every save is refused while it is there.
// A file whose mode allows writing but that the system will not let the game
// write (a file system mounted read-only) is named on standard error with the
// system's reason. Temporary files that a save killed mid-write left beside
// the file ("<name>.saving-" and six letters or digits, or the short form of
// a name too long for that, see temporary_stem) are removed; nothing else is.
void load_game();
// Writes save_data whole (with the current button bindings). The old file is
// replaced only once the new one is completely on disk; a symbolic link is
// written through (it stays a link). On any failure, a read-only save file
// or a path that is no regular file included, the file stays as it was, "ファイルオープンエラー\n" goes to the
// on-screen log and the path and reason to standard error. true when the file
// was written.
bool save_game();
// Whether a save could write the save file as things stand: false, with the
// reason, when every save would be refused (a loop of symbolic links, a path
// that is no regular file, a read-only file: "the file is read-only" for one
// the player made so, the system's reason for one it will not let the game
// write) or the directory the new file is made in cannot be written. Nothing
// is written.
bool save_file_writable(std::string* reason);
// Saves refused (save_game gave false, with its message) since the path was
// last set.
int saves_refused();
// The caller has named the save file as one no save can write (the runner,
// for its --save, before the game starts): load_game then keeps its own
// lines about the file off standard error (the on-screen message stays);
// saves refused later are named as ever. Setting the path clears it.
void set_save_file_named_unwritable(bool named);
// The values of a new file, and the default button bindings.
void set_default_save();
// Starts a new game on run.save_slot: clears the slot's record, cleared
// areas, treasures and its damage, install and blocking counts, and the area
// map's text state. The kill and special-install counts run on.
void reset_save_slot();

// Treasure flags of a slot, entries 0..15 (2a + k: hidden item k of area a).
// The setter refuses a slot or entry out of range (false). The reader gives 1
// for an entry out of range: areas without a stored flag have no hidden item.
bool set_treasure_found(int slot, int index);
int treasure_found_flag(int slot, int index);

// The byte image of a SaveData and back, field by field.
void save_data_to_bytes(const SaveData& data, uint8_t bytes[save_file_size]);
void save_data_from_bytes(const uint8_t bytes[save_file_size], SaveData& data);
