// The text tables: shop and reward texts, boss-room talk and advice.
#include <cstring>
#include <string>

#include "csv_test_support.h"
#include "shell/text_tables.h"

namespace {

class TextTableTest : public GameTest {};

TEST_F(TextTableTest, SlotMenuTextByItsOwnKeys) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::string text63(63, 'T');
  dir.write("img/slotsetting/SlotSetting/SlotMenuText.csv",
            "menu texts\nentry,page,line,text,-\n"
            "2,1,7,second page,\n"
            "0,0,0,first,\n"
            "/ comment\n"
            "0,0,0,replaced,\n"
            "16,0,0,bad entry,\n"
            "0,4,0,bad page,\n"
            "0,0,8,bad line,\n"
            "3,0,1," + text63 + ",\n"
            "3,0,2,\x93\xfa\x96\x7b\x8c\xea,\n");  // Shift-JIS bytes as they stand
  read_slot_menu_text_csv();
  EXPECT_STREQ(texts.slot_menu_text[2][1][7], "second page");
  EXPECT_STREQ(texts.slot_menu_text[0][0][0], "replaced");
  EXPECT_EQ(std::string(texts.slot_menu_text[3][0][1]), text63) << "63 bytes are kept whole";
  EXPECT_STREQ(texts.slot_menu_text[3][0][2], "\x93\xfa\x96\x7b\x8c\xea") << "the row after it is not shifted";
  int filled = 0;
  for (auto& entry : texts.slot_menu_text)
    for (auto& page : entry)
      for (auto& line : page) filled += line[0] != 0;
  // The four stored rows are 2/1/7, 0/0/0, 3/0/1 and 3/0/2; any stray write from a rejected row
  // would raise the count.
  EXPECT_EQ(filled, 4);
}

const char* const talk_header = "char,conv,speaker,text,-\n";

TEST_F(TextTableTest, TalkPagesAndConversations) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  // Indices run [character][conversation][page][line]. The second row's conversation 5 is ignored
  // because it is not the page's first row. Each "/" starts a page: the next row keeps
  // conversation 0 and becomes page 1, while conversations 1 and 2 each start at page 0. The final
  // row changes character but repeats conversation 2, so it lands on page 1.
  dir.write("img/etc/TalkImg/TalkText.csv", std::string(talk_header) +
                                                "0,0,1,boss line 0,\n"
                                                "0,5,0,boss line 1,\n"  // conversation ignored mid-page
                                                "/\n"
                                                "0,0,0,player page 1,\n"
                                                "/\n"
                                                "0,1,1,conv 1 page 0,\n"
                                                "/\n"
                                                "0,2,0,conv 2 page 0,\n"
                                                "/\n"
                                                "1,2,1,other character,\n");
  read_talk_text_csv();
  EXPECT_STREQ(texts.talk_text[0][0][0][0], "boss line 0");
  EXPECT_STREQ(texts.talk_text[0][0][0][1], "boss line 1") << "stays in the page's conversation";
  EXPECT_EQ(texts.talk_text[0][5][0][0][0], 0);
  EXPECT_EQ(texts.talk_speaker[0][0][0], 1);
  EXPECT_STREQ(texts.talk_text[0][0][1][0], "player page 1");
  EXPECT_EQ(texts.talk_speaker[0][0][1], 0);
  EXPECT_STREQ(texts.talk_text[0][1][0][0], "conv 1 page 0");
  EXPECT_STREQ(texts.talk_text[0][2][0][0], "conv 2 page 0") << "each conversation starts at page 0";
  EXPECT_EQ(texts.talk_speaker[0][1][0], 1);
  EXPECT_STREQ(texts.talk_text[1][2][1][0], "other character")
      << "same conversation number: the page goes on counting";
}

TEST_F(TextTableTest, TalkTextLengthsAndLimits) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::string text63(63, 'a');
  std::string text100(100, 'b');
  std::string body = talk_header;
  body += "0,3,1," + text63 + ",\n";
  body += "0,3,1," + text100 + ",\n";
  for (int line = 2; line < 17; line++) body += "0,3,1,line " + std::to_string(line) + ",\n";
  // Pages 1 to 32 follow; page 32 is past the last index, 31, and the check on conversation 4
  // shows it did not spill into the next conversation.
  for (int page = 1; page < 33; page++) body += "/\n0,3,0,page " + std::to_string(page) + ",\n";
  dir.write("img/etc/TalkImg/TalkText.csv", body);
  read_talk_text_csv();
  EXPECT_EQ(std::string(texts.talk_text[0][3][0][0]), text63);
  EXPECT_EQ(std::string(texts.talk_text[0][3][0][1]), text100.substr(0, 63)) << "read whole, kept to 63";
  EXPECT_STREQ(texts.talk_text[0][3][0][15], "line 15");
  EXPECT_STREQ(texts.talk_text[0][3][1][0], "page 1") << "the 17th line stored nothing";
  EXPECT_STREQ(texts.talk_text[0][3][31][0], "page 31");
  EXPECT_EQ(texts.talk_text[0][4][0][0][0], 0) << "page 32 went nowhere";
}

TEST_F(TextTableTest, AdviceGroupsAndLines) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  std::string text127(127, 'c');
  dir.write("script/AdviceText.csv", "group,text,-\n"
                                     "0,first of 0,\n"
                                     "0,second of 0,\n"
                                     "1,no slash before group 1,\n"
                                     "/\n"
                                     "2,first of 2,\n"
                                     "2," + text127 + ",\n"
                                     "128,bad group,\n"
                                     "2,after the bad group,\n");
  read_advice_text_csv();
  EXPECT_STREQ(texts.advice_text[0][0], "first of 0");
  EXPECT_STREQ(texts.advice_text[0][1], "second of 0");
  EXPECT_STREQ(texts.advice_text[1][2], "no slash before group 1") << "line numbers go on";
  EXPECT_STREQ(texts.advice_text[2][0], "first of 2");
  EXPECT_EQ(std::string(texts.advice_text[2][1]), text127);
  EXPECT_STREQ(texts.advice_text[2][3], "after the bad group");
}

TEST_F(TextTableTest, MissingTextFilesLogTheirMessages) {
  TableDir dir;
  ASSERT_TRUE(dir.entered());
  // Tracing is on before the reads so the logged messages can be counted; GameTest's TearDown
  // turns it off again.
  headless_trace_enable(true);
  read_slot_menu_text_csv();
  read_talk_text_csv();
  read_advice_text_csv();
  EXPECT_EQ(screen_log_count("SlotMenuText read error\n"), 1);
  EXPECT_EQ(screen_log_count("Boss Talk read error\n"), 1);
  EXPECT_EQ(screen_log_count("Advice read error\n"), 1);
  // With no file, the talk table stays as reset_game_state left it in SetUp.
  EXPECT_EQ(texts.talk_text[0][0][0][0][0], 0);
}

}  // namespace
