// What the error log says when an asset does not load: every table, picture,
// sound or archive that is there but cannot be read, and every one the game
// needs that is missing, is named with its path and the reason; the end of a
// numbered series is not an error and is not named.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "archive/routing.h"
#include "archive_support.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "shell/anim_tables.h"
#include "shell/image_catalogue.h"
#include "shell/text_tables.h"

namespace {

using LoadMessagesTest = ArchiveTest;

int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

std::string valid_archive() { return build_archive({pack_file("a.txt", "member")}); }

}  // namespace

// An archive that does not open is named once, with the reason; the files
// below it are then read from the disk.
TEST_F(LoadMessagesTest, ArchiveThatDoesNotOpenIsNamedOnceWithTheReason) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "too short for an archive header"},
      {"not an archive", std::string(64, 'x'), "not an archive, or packed with another key"},
      {"cut short", valid_archive().substr(0, 40), "damaged or cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    archive_routing_reset();
    dir_.write("IMG.vrk", c.bytes);
    dir_.write("img/a.txt", "disk");
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; i++) EXPECT_EQ(read_all("img/a.txt"), "disk");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(err, "does not open"), 1) << err;
    EXPECT_NE(err.find(dir_.path() + "/IMG.vrk does not open: " + c.reason), std::string::npos) << err;
  }
  // A whole archive says nothing.
  archive_routing_reset();
  dir_.write("IMG.vrk", valid_archive());
  testing::internal::CaptureStderr();
  EXPECT_EQ(read_all("img/a.txt"), "member");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(LoadMessagesTest, TablesThatDoNotOpenAreNamedWithTheReason) {
  std::filesystem::create_directories(dir_.path() + "/img/chara/enemy/Enemy05Anime.csv");
  testing::internal::CaptureStderr();
  read_talk_text_csv();                                        // missing: the game needs it
  read_anim_csv(4, 2, "img/chara/enemy/Enemy04Anime.csv");     // missing: no such kind
  read_anim_csv(5, 2, "img/chara/enemy/Enemy05Anime.csv");     // there but unreadable
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("table img/etc/TalkImg/TalkText.csv cannot be read: no such file"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("Enemy04Anime"), std::string::npos) << err;
  EXPECT_NE(err.find("table img/chara/enemy/Enemy05Anime.csv cannot be read: "), std::string::npos)
      << err;
  EXPECT_NE(err.find("Enemy05Anime.csv is a directory"), std::string::npos) << err;

  // Inside an archive: the archive and the member are named.
  dir_.write("IMG.vrk", valid_archive());
  archive_routing_reset();  // the routing takes the tree not to gain archives while it runs
  testing::internal::CaptureStderr();
  read_talk_text_csv();
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("table img/etc/TalkImg/TalkText.csv cannot be read: the archive " +
                     dir_.path() + "/IMG.vrk holds no member ETC/TALKIMG/TALKTEXT.CSV"),
            std::string::npos)
      << err;
}

TEST_F(LoadMessagesTest, PicturesAndSoundsThatDoNotLoadAreNamed) {
  dir_.write("img/title/TitleGraph00.png", "not a picture");
  dir_.write("img/pause/00.png", "not a picture either");
  std::filesystem::create_directories(dir_.path() + "/sound/se01.mp3");
  dir_.write("sound/se00.mp3", "no sound");
  testing::internal::CaptureStderr();
  load_graphics();
  EXPECT_EQ(load_sound("sound/se00.mp3"), -1);
  EXPECT_EQ(load_sound("sound/se01.mp3"), -1);
  EXPECT_EQ(load_sound("sound/se02.mp3"), -1);  // a series' end: not named
  std::string err = testing::internal::GetCapturedStderr();
  // Damaged pictures, whatever kind of series they belong to.
  EXPECT_NE(err.find("picture img/title/TitleGraph00.png cannot be read: no PNG or BMP picture"),
            std::string::npos)
      << err;
  EXPECT_EQ(count_of(err, "picture img/pause/00.png cannot be read"), 1) << err;
  // Pictures the game always has are named when missing ...
  EXPECT_NE(err.find("picture img/pause/01.png cannot be read: no such file"), std::string::npos)
      << err;
  EXPECT_NE(err.find("picture img/etc/Blocking.png cannot be read: no such file"),
            std::string::npos)
      << err;
  // ... a numbered series that ends at its first gap is not.
  EXPECT_EQ(err.find("TitleGraph01"), std::string::npos) << err;
  EXPECT_EQ(err.find("img/etc/Num/0.png"), std::string::npos) << err;
  EXPECT_NE(err.find("sound/se00.mp3 is no playable MP3 file"), std::string::npos) << err;
  EXPECT_NE(err.find("sound sound/se01.mp3 cannot be read: "), std::string::npos) << err;
  EXPECT_EQ(err.find("se02"), std::string::npos) << err;
}
