// Trophies: twelve feats shared by the three save slots, kept in the save
// file's `trophies`, and the notice that slides in over any scene when one
// is obtained.
#pragma once

constexpr int trophy_count = 12;
constexpr int trophy_notice_frames = 140;
constexpr int blocking_trophy_count = 30;   // trophy 3
constexpr int kill_trophy_count = 1500;     // trophy 7
constexpr int fast_ending_frames = 324000;  // trophy 8: 90 minutes of stage play

struct TrophyState {
  int trophy_new[trophy_count] = {};    // obtained, notice not finished yet
  int trophy_queue[trophy_count] = {};  // the trophy whose notice shows
  int trophy_popup_timer = 0;           // frames of that notice shown so far
};
extern TrophyState trophy_state;

// Obtains trophy n (0..11) unless it is already held: its flag in the save
// data and its notice. Does not save. true when newly obtained.
bool award_trophy(int n);
// Obtains trophy 0 when trophies 1 to 11 are all held, then saves.
void commit_trophies();

// The checks where the feats happen; each saves when it awards.
// When the ending finishes, before the slot is marked cleared.
void check_ending_trophies();
// After a shop purchase that brings a skill to level 3.
void check_skill_trophy();
// After a treasure's found flag is set.
void check_treasure_trophy();
// After the save slot's blocking_count is raised (trophy 3 at 30).
void check_blocking_trophy();
// After the save slot's kill_count is raised (trophy 7 at 1500).
void check_kill_trophy();

// The notice, once per frame after the scene (declared in scenes.h too).
void update_trophy_popup();
// Alpha of the notice on its frame t (0..139).
int trophy_notice_alpha(int t);
