// Placeholder pictures: every picture the game loads, at the size its screen
// draws it, with a printed label saying what it is (small and in a corner on
// backgrounds and panels that the game draws over). Pure green is the
// transparent colour of sprites and overlays.
#include <string>

#include "canvas.h"
#include "tree.h"

namespace {

// Chooses how make_picture fills the canvas and where, if anywhere, it prints the label; screen,
// backdrop and panel start opaque, the other four start on kKeyGreen.
enum class Style {
  screen,    // opaque, fills the picture: a picture that stands alone
  backdrop,  // a whole-screen background the game draws over: soft shapes, a small corner label
  panel,     // a plain panel that text or pictures go on: a small corner label at most
  overlay,   // a shape on transparent green
  outline,   // a frame on transparent green (cursors, frames)
  ring,      // a thin ring on transparent green, its label small to the left:
             // what the game lays over the player or the logo, which must show
             // through it
  text,      // a text strip filling the picture
};

// `a` moved a fraction `t` of the way towards `b`.
Rgb mix(Rgb a, Rgb b, double t) {
  // The difference y - x is taken as int, so moving down works too: mix from 200 towards 100 at t
  // = 0.45 gives 200 - 45 = 155, and from 100 towards 200 gives 145; t outside 0..1 would leave
  // the 0..255 range before the cast.
  auto m = [t](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (y - x) * t); };
  return Rgb{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// Draws the body of a placeholder by style and then places the label by style. Backdrop, panel and
// ring return early with their own small labels; screen, overlay, outline and text fall through to
// one centred label inside the margin m.
Canvas make_picture(int w, int h, Style style, const std::string& label, int colour) {
  Rgb c = palette_colour(colour);
  bool opaque = style == Style::screen || style == Style::backdrop || style == Style::panel;
  Canvas cv(w, h, opaque ? darker(c) : kKeyGreen);
  // The border unit scales with the shorter side: 1280 x 720 gives t = 30, 480 x 56 gives 2, and
  // anything under 48 pixels on its short side gets 1.
  const int t = std::max(1, std::min(w, h) / 24);
  switch (style) {
    case Style::screen:
    case Style::backdrop: {
      Rgb top = darker(c), bottom = darker(darker(c));
      cv.gradient(top, bottom);
      // A backdrop's frame is capped at 12 pixels, so a 1280 x 720 backdrop gets a 12-pixel border
      // where a screen of the same size would get 30.
      cv.frame_rect(0, 0, w, h, style == Style::backdrop ? std::min(t, 12) : t, c);
      // Pictures smaller than 200 on either side get no shapes, so small icons and strips stay a
      // plain gradient and frame.
      if (w >= 200 && h >= 200) {
        // A few soft shapes, so that scrolling and stretching can be seen
        // without fighting with what is drawn over them.
        double soft = style == Style::backdrop ? 0.22 : 0.4;
        cv.fill_ellipse(w / 12, h / 6, w / 6, h / 4, mix(top, c, soft));
        cv.fill_rect(w - w / 4, h - h / 3, w / 6, h / 5, mix(bottom, palette_colour(colour + 3), soft));
        cv.line(0, h - 1, w - 1, h / 2, std::max(1, t / 3), mix(bottom, palette_colour(colour + 5), soft));
      }
      break;
    }
    case Style::panel:
      cv.gradient(darker(c), darker(darker(c)));
      cv.frame_rect(0, 0, w, h, std::max(2, t / 2), c);
      break;
    case Style::overlay:
      cv.fill_ellipse(0, 0, w, h, darker(c));
      // The inner ellipse is inset by 2t on each side, leaving a darker rim 2t wide: on a 144 x
      // 144 face, t = 6 and the rim is 12 pixels.
      cv.fill_ellipse(t * 2, t * 2, w - 4 * t, h - 4 * t, c);
      break;
    case Style::outline:
      cv.frame_rect(0, 0, w, h, std::max(2, t), c);
      break;
    case Style::ring: {
      const int r = std::max(2, t / 2);
      cv.fill_ellipse(0, 0, w, h, c);
      // Punching a kKeyGreen ellipse r pixels inside the coloured one leaves only a band r wide;
      // for the 384 x 96 block ring t = 4, so r = 2.
      cv.fill_ellipse(r, r, w - 2 * r, h - 2 * r, kKeyGreen);
      break;
    }
    case Style::text:
      // A full strip: many text pictures are drawn opaque, where margins of
      // transparent green would show.
      cv.fill_rect(0, 0, w, h, darker(c));
      break;
  }
  if (style == Style::backdrop) {
    // What the picture is, in small letters on its top border, where the
    // screens drawn over it leave it alone.
    int x = w - std::min(t, 12) - 4 - Canvas::text_width(label, 1);
    // The label is drawn only when the capped border is at least 9 pixels, which needs t >= 9,
    // i.e. a short side of at least 216; it must also fit to the right of x = 0.
    if (!label.empty() && x > 0 && std::min(t, 12) >= 9)
      cv.text(x, (std::min(t, 12) - 7) / 2, label, 1, darker(darker(c)), false);
    return cv;
  }
  if (style == Style::panel) {
    // At most a small label in the lower right corner.
    if (!label.empty()) {
      const int scale = 2;
      // The margin clears the panel's frame, max(2, t/2), by 6 pixels: a 600 x 170 panel has t =
      // 7, a frame of 3 and m = 9.
      int m = std::max(2, t / 2) + 6;
      int x = w - m - Canvas::text_width(label, scale);
      int y = h - m - Canvas::text_height(scale);
      // A label that would cross the margin on the left or top is dropped rather than clipped.
      if (x >= m && y >= m) cv.text(x, y, label, scale, mix(darker(c), kWhite, 0.45), false);
    }
    return cv;
  }
  if (style == Style::ring) {
    // In the ring's colour, on the left, clear of the middle.
    if (!label.empty()) {
      // The label starts an eighth of the way in and is kept only if it ends 24 pixels short of
      // the middle: on the 384-wide ring it must end before x = 168, so its width must be under
      // 120.
      int x = w / 8, y = (h - Canvas::text_height(2)) / 2;
      if (x + Canvas::text_width(label, 2) < w / 2 - 24) cv.text(x, y, label, 2, c, false);
    }
    return cv;
  }
  // For the remaining styles the label box is inset by t + 1 (at least 2): a 480 x 56 picture gets
  // m = 3 and a 474 x 50 box.
  int m = std::max(2, t + 1);
  cv.label(m, m, w - 2 * m, h - 2 * m, label, kWhite);
  return cv;
}

// The omit test runs before make_picture, so an omitted path costs no drawing; png and bmp differ
// only in the encoder used on the finished canvas.
void png(Tree& tree, const std::string& path, int w, int h, Style style, const std::string& label,
         int colour) {
  if (tree.omitted(path)) return;
  tree.write(path, make_picture(w, h, style, label, colour).png());
}

void bmp(Tree& tree, const std::string& path, int w, int h, Style style, const std::string& label,
         int colour) {
  if (tree.omitted(path)) return;
  tree.write(path, make_picture(w, h, style, label, colour).bmp());
}

// Full-screen size that backdrops, masks and several title and story pictures are drawn at.
constexpr int W = 1280, H = 720;

// A thin ring on transparent green: the title's ornaments, which lie over the
// logo's corners.
void ornament(Tree& tree, const std::string& path, int w, int h, int colour) {
  // Like png and bmp, every hand-drawn picture checks omission first and writes nothing when its
  // path matches.
  if (tree.omitted(path)) return;
  Canvas cv(w, h, kKeyGreen);
  Rgb c = palette_colour(colour);
  // Three nested ellipses: a 3-pixel darker rim, a 5-pixel band in the colour, then kKeyGreen cut
  // from 8 pixels in, so only a thin ring remains opaque.
  cv.fill_ellipse(0, 0, w, h, darker(c));
  cv.fill_ellipse(3, 3, w - 6, h - 6, c);
  cv.fill_ellipse(8, 8, w - 16, h - 16, kKeyGreen);
  tree.write(path, cv.png());
}

// Writes one 55 x 80 tile per letter, numbered 01 to 12, plus a separate bar bitmap.
void write_logo(Tree& tree) {
  const std::string letters = "KORR STUDIOS";
  // The loop runs to 12 and reads letters[i - 1], so it stays inside the 12-character string; tile
  // 5 falls on the space and gets only the bar.
  for (int i = 1; i <= 12; i++) {
    std::string path = fmt("img/title/CPLG/CampanyLogo_%02d.png", i);
    if (tree.omitted(path)) continue;
    Canvas cv(55, 80, kKeyGreen);
    char ch = letters[static_cast<size_t>(i - 1)];
    if (ch != ' ') cv.text(5, 12, std::string(1, ch), 7, palette_colour(i));
    // Each tile gets a 4-pixel bar at y = 70..73 in its own palette colour, the colour its letter
    // uses.
    cv.fill_rect(0, 70, 55, 4, palette_colour(i));
    tree.write(path, cv.png());
  }
  // The bar is too small for a label or shapes: 55 x 8 gives t = 1 and a 1-pixel frame.
  bmp(tree, "img/title/CPLG/CampanyLogoBar.bmp", 55, 8, Style::screen, "", 7);
}

void write_title(Tree& tree) {
  png(tree, "img/title/TitleGraph00.png", W, H, Style::backdrop, "TITLE 0", 1);
  {
    std::string path = "img/title/TitleGraph01.png";
    if (!tree.omitted(path)) {
      Canvas cv(W, H, kKeyGreen);
      // The logo panel's rectangle, 140,90 sized 1000 x 200, is the same one that TitleMask.png
      // fills white further down, so the two must change together.
      cv.fill_rect(140, 90, 1000, 200, darker(palette_colour(3)));
      cv.frame_rect(140, 90, 1000, 200, 6, palette_colour(2));
      cv.text(190, 130, "KORRINDAL", 14, kWhite);
      cv.text(400, 240, "-BRASSWYRM-  DEMO", 4, palette_colour(2));
      tree.write(path, cv.png());
    }
  }
  ornament(tree, "img/title/TitleGraph02.png", 400, 200, 4);
  png(tree, "img/title/TitleGraph03.png", 560, 120, Style::panel, "", 9);  // under the descriptions
  png(tree, "img/title/TitleGraph04.png", 480, 56, Style::outline, "", 2);
  png(tree, "img/title/TitleGraph05.png", 600, 60, Style::text, "PLAYER CHARACTER DATA", 0);
  png(tree, "img/title/TitleGraph06.png", 64, 64, Style::overlay, "V", 2);
  ornament(tree, "img/title/TitleGraph07.png", 400, 120, 5);
  png(tree, "img/title/TitleGraph08.png", 594, 60, Style::text, "PRESS ANY BUTTON", 2);
  png(tree, "img/title/TitleGraph09.png", 500, 50, Style::panel, "", 1);  // under the menu headers
  {
    // The light seen through the mask, added to the logo: a faint glow in a
    // ring, so that the logo reads through it.
    std::string path = "img/title/TitleGraph10.png";
    if (!tree.omitted(path)) {
      Canvas cv(256, 256, kKeyGreen);
      Rgb c = palette_colour(7);
      cv.fill_ellipse(0, 0, 256, 256, c);
      // The inner disc is inset 6 pixels and is only 18% of the way from black to the ring's
      // colour, leaving a bright 6-pixel edge around a dim middle.
      cv.fill_ellipse(6, 6, 244, 244, mix(kBlack, c, 0.18));
      tree.write(path, cv.png());
    }
  }
  {
    // The mask of the press-button light: white where the light shows.
    std::string path = "img/title/TitleMask.png";
    if (!tree.omitted(path)) {
      // The mask starts black everywhere and is white only over the logo panel's rectangle.
      Canvas cv(W, H, kBlack);
      cv.fill_rect(140, 90, 1000, 200, kWhite);
      tree.write(path, cv.png());
    }
  }
  static const char* const kItems[] = {"NEW GAME", "CONTINUE", "KEY CONFIG", "OPTIONS",
                                       "SOUND TEST", "GALLERY", "QUIT"};
  // Seven menu items give 00.png to 06.png and text00.png to text06.png; 07 to 09 and text07
  // follow by hand, and 09.png at 604 x 174 leaves 2 pixels on each side of the 600 x 170 slot
  // panels.
  for (int i = 0; i < 7; i++) {
    png(tree, fmt("img/title/%02d.png", i), 480, 56, Style::screen, kItems[i], i);  // drawn opaque
    png(tree, fmt("img/title/text%02d.png", i), 560, 120, Style::text,
        std::string("ABOUT ") + kItems[i], i);
  }
  png(tree, "img/title/07.png", 600, 170, Style::panel, "", 9);  // the slot's contents go on these
  png(tree, "img/title/08.png", 600, 170, Style::panel, "CLEARED", 2);
  png(tree, "img/title/09.png", 604, 174, Style::outline, "", 2);
  png(tree, "img/title/text07.png", 560, 120, Style::text, "CHOOSE A SAVE SLOT", 7);

  png(tree, "img/title/button/00.png", 400, 50, Style::text, "KEY CONFIG", 1);
  png(tree, "img/title/button/01.png", 180, 40, Style::text, "BUTTON", 1);
  png(tree, "img/title/button/02.png", 180, 40, Style::text, "PAD", 1);
  static const char* const kRows[] = {"WEAPON MENU", "DECIDE", "JUMP CANCEL",
                                      "SHOT",        "PAUSE",  "SAVE BACK"};
  // Rows take numbers 03 to 08 (3 + i), after the three headers 00 to 02.
  for (int i = 0; i < 6; i++)
    png(tree, fmt("img/title/button/%02d.png", 3 + i), 360, 56, Style::text, kRows[i], 3);
  // Keys take 09 to 18 (8 + b) and pads 19 to 28 (18 + b), so with 29 and 30 below the button
  // pictures are numbered 00 to 30 without gaps: key 10 is 18.png, pad 1 is 19.png.
  for (int b = 1; b <= 10; b++) {
    png(tree, fmt("img/title/button/%02d.png", 8 + b), 160, 56, Style::text, fmt("KEY %d", b), 4);
    png(tree, fmt("img/title/button/%02d.png", 18 + b), 160, 56, Style::text, fmt("PAD %d", b), 5);
  }
  png(tree, "img/title/button/29.png", 600, 6, Style::screen, "", 6);
  png(tree, "img/title/button/30.png", 560, 120, Style::text, "PRESS A BUTTON TO BIND IT", 3);

  png(tree, "img/title/system/00.png", 400, 50, Style::text, "OPTIONS", 1);
  static const char* const kOpt[] = {"SCREEN", "MUSIC", "EFFECTS", "VOICE", "BACK"};
  // Options take 01 to 05; the picture after BACK is 06.png.
  for (int i = 0; i < 5; i++)
    png(tree, fmt("img/title/system/%02d.png", 1 + i), 360, 56, Style::text, kOpt[i], 3);
  png(tree, "img/title/system/06.png", 280, 56, Style::text, "WINDOW (ON)", 2);
  png(tree, "img/title/system/07.png", 280, 56, Style::text, "FULL SCREEN (ON)", 2);
  png(tree, "img/title/system/08.png", 280, 56, Style::text, "WINDOW", 6);
  png(tree, "img/title/system/09.png", 280, 56, Style::text, "FULL SCREEN", 6);
  png(tree, "img/title/system/10.png", 280, 56, Style::outline, "", 2);
  png(tree, "img/title/system/11.png", 520, 16, Style::screen, "", 6);
  png(tree, "img/title/system/12.png", 12, 26, Style::screen, "", 2);
  png(tree, "img/title/system/13.png", 560, 120, Style::text, "WINDOW OR FULL SCREEN", 3);
  png(tree, "img/title/system/14.png", 560, 120, Style::text, "VOLUME: LEFT AND RIGHT", 3);
  png(tree, "img/title/system/15.png", 560, 120, Style::text, "SAVE AND GO BACK", 3);

  png(tree, "img/title/Music/00.png", 400, 50, Style::text, "SOUND TEST", 1);
  png(tree, "img/title/Music/01.png", 340, 53, Style::screen, "", 9);
  // Entry e is written to number e + 2 and labelled with this table's BGM number, which is not e:
  // entry 16 becomes 18.png labelled BGM 17, entry 17 becomes 19.png labelled BGM 25.
  static constexpr int kEntryBgm[23] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                        12, 13, 14, 15, 17, 25, 22, 23, 24, 20, 26};
  // The 23 entries fill 02.png to 24.png, leaving 25.png for BACK.
  for (int e = 0; e < 23; e++)
    png(tree, fmt("img/title/Music/%02d.png", e + 2), 340, 53, Style::text,
        fmt("BGM %02d", kEntryBgm[e]), e);
  png(tree, "img/title/Music/25.png", 340, 53, Style::text, "BACK", 6);

  // Trophy n has its name at n and its explanation at 12 + n, so names fill 00 to 11 and
  // explanations 12 to 23, before 24 to 26.
  for (int n = 0; n < 12; n++) {
    png(tree, fmt("img/title/Trophy/%02d.png", n), 340, 53, Style::text, fmt("TROPHY %02d", n), n);
    png(tree, fmt("img/title/Trophy/%02d.png", 12 + n), 560, 120, Style::text,
        fmt("HOW TO GET TROPHY %02d", n), n);
  }
  png(tree, "img/title/Trophy/24.png", 560, 120, Style::text, "BACK TO THE MENU", 6);
  png(tree, "img/title/Trophy/25.png", 340, 53, Style::text, "BACK", 6);
  png(tree, "img/title/Trophy/26.png", 400, 50, Style::text, "GALLERY", 1);

  // The opening.
  png(tree, "img/title/Demo/00.png", W, H, Style::backdrop, "OPENING 0", 0);
  // Picture 1 is opaque and 2 to 11 are overlays, all 1280 x 360, half the screen's height.
  for (int n = 1; n <= 11; n++)
    png(tree, fmt("img/title/Demo/%02d.png", n), W, 360, n == 1 ? Style::screen : Style::overlay,
        fmt("OPENING %d", n), n);
  // The two curtains are 640 wide each, together as wide as the screen.
  png(tree, "img/title/Demo/12.png", 640, H, Style::screen, "CURTAIN L", 3);
  png(tree, "img/title/Demo/13.png", 640, H, Style::screen, "CURTAIN R", 3);
  png(tree, "img/title/Demo/14.png", W, H, Style::backdrop, "OPENING 14", 4);
  png(tree, "img/title/Demo/15.png", W, 200, Style::screen, "OPENING 15", 5);
  png(tree, "img/title/Demo/16.png", 150, H, Style::screen, "16", 6);
  png(tree, "img/title/Demo/17.png", 210, H, Style::screen, "17", 7);
  static const char* const kStory[] = {
      "A BRASS WYRM SLEPT UNDER THE CITY", "ITS TRACES SCATTERED OVER TWELVE LANDS",
      "TWO TRAVELLERS SET OUT TO GATHER THEM", "EACH LAND IS GUARDED", "THE WYRM STIRS",
      "KORRINDAL"};
  // Six story strips, text00 to text05, each drawn in palette colour n.
  for (int n = 0; n < 6; n++)
    png(tree, fmt("img/title/Demo/text%02d.png", n), 1200, 200, Style::text, kStory[n], n);

  png(tree, "img/title/FadeGraph0.png", W, H, Style::backdrop, "NEW GAME: CHARACTER 0", 0);
  png(tree, "img/title/FadeGraph1.png", W, H, Style::backdrop, "NEW GAME: CHARACTER 1", 1);
}

void write_map(Tree& tree) {
  png(tree, "img/title/EreaDecide/EreaDecide00.png", W, H, Style::backdrop, "AREA START", 9);
  png(tree, "img/title/EreaDecide/EreaDecide01.png", W, 233, Style::screen, "", 2);
  // Areas 0 to 12 are written as EreaDecide02 to EreaDecide14; the last one, a == 12, is labelled
  // EXTRA AREA instead of AREA 13.
  for (int a = 0; a <= 12; a++)
    png(tree, fmt("img/title/EreaDecide/EreaDecide%02d.png", a + 2), 600, 64, Style::text,
        a == 12 ? "EXTRA AREA" : fmt("AREA %d", a + 1), a);

  png(tree, "img/title/Erea/EreaGraph00.png", 352, 80, Style::text, "NOT CLEARED", 0);
  png(tree, "img/title/Erea/EreaGraph01.png", 352, 80, Style::text, "CLEARED", 11);
  png(tree, "img/title/Erea/EreaGraph02.png", W, H, Style::backdrop, "AREA MAP", 4);
  png(tree, "img/title/Erea/EreaGraph03.png", 400, 180, Style::panel, "", 9);
  png(tree, "img/title/Erea/EreaGraph04.png", 352, 250, Style::panel, "", 1);
  png(tree, "img/title/Erea/EreaGraph05.png", W, H, Style::backdrop, "AREA MAP: LATE AREAS OPEN", 3);
  png(tree, "img/title/Erea/EreaGraph06.png", 352, 80, Style::text, "ALL CLEAR", 2);
  // Faces 00 to 11 are areas 1 to 12; 12, 13 and 14 are the extra area, the shop and the manual.
  for (int n = 0; n <= 14; n++) {
    std::string what = n == 12 ? "EXTRA" : n == 13 ? "SHOP" : n == 14 ? "MANUAL" : fmt("AREA %d", n + 1);
    png(tree, fmt("img/title/Erea/erea%02dface.png", n), 144, 144, Style::overlay, what, n);
  }
  bmp(tree, "img/title/Erea/EreaSelect00.bmp", 144, 144, Style::outline, "", 2);
  bmp(tree, "img/title/Erea/EreaSelect01.bmp", 144, 144, Style::outline, "", 7);
  png(tree, "img/title/Erea/EreaBack0.png", 144, 144, Style::screen, "", 6);
  png(tree, "img/title/Erea/EreaBack1.png", 144, 144, Style::screen, "", 11);
  png(tree, "img/title/Erea/EreaBack2.png", 144, 144, Style::screen, "", 2);

  png(tree, "img/slotsetting/CharaLevel0.png", 420, 60, Style::text, "LEVEL: EASY", 1);
  png(tree, "img/slotsetting/CharaLevel1.png", 420, 60, Style::text, "LEVEL: HARD", 0);
  // Character 0's six pictures use colours 0 to 5 and character 1's use 6 to 11, so the two sets
  // differ.
  for (int i = 0; i < 6; i++) {
    png(tree, fmt("img/slotsetting/SlotImg/r%02d.png", i), 150, 150, Style::screen,
        fmt("CHARA 0 SKILL %d", i), i);
    png(tree, fmt("img/slotsetting/SlotImg/f%02d.png", i), 150, 150, Style::screen,
        fmt("CHARA 1 SKILL %d", i), i + 6);
  }
  // The digits are 24 x 32 text strips, so each is opaque with no transparent margin.
  for (int d = 0; d <= 9; d++) png(tree, fmt("img/etc/Num/%d.png", d), 24, 32, Style::text, fmt("%d", d), 6);
  // Pages are numbered from 00 in the path but from 1 in the label.
  for (int p = 0; p <= 6; p++)
    png(tree, fmt("img/etc/manual/%02d.png", p), 1000, 650, Style::screen, fmt("MANUAL PAGE %d", p + 1), p);
}

void write_shop(Tree& tree) {
  const std::string dir = "img/slotsetting/SlotSetting/";
  // Puts every shop picture under dir with a two-digit SlotMenuGraph number, so the calls below
  // give only the number, size, style, label and colour.
  auto p = [&](int n, int w, int h, Style s, const std::string& label, int colour) {
    png(tree, dir + fmt("SlotMenuGraph%02d.png", n), w, h, s, label, colour);
  };
  p(0, 480, 300, Style::panel, "", 9);  // the shop's icons and texts go on these
  p(1, 480, 180, Style::panel, "", 9);
  p(2, 1080, 540, Style::panel, "", 1);
  p(3, 500, 500, Style::panel, "", 9);
  static const char* const kStatus[] = {"LIVES", "HP", "POWER", "BURST"};
  // The four status icons take 04 to 07 and colours 8 to 11.
  for (int i = 0; i < 4; i++) p(4 + i, 96, 96, Style::screen, kStatus[i], 8 + i);
  {
    // The cursor mask: white where the turning beams show.
    std::string path = dir + "SlotMenuGraph08.png";
    if (!tree.omitted(path)) {
      Canvas cv(240, 240, kBlack);
      // A 12-pixel white square outline centred in the 240 x 240 mask: 60 + 120 + 60 = 240 each
      // way.
      cv.frame_rect(60, 60, 120, 120, 12, kWhite);
      tree.write(path, cv.png());
    }
  }
  p(9, 170, 8, Style::screen, "", 2);
  // Weapons take 10 to 17 and the skill strips 18 to 29, so the fixed pictures resume at 30.
  for (int k = 0; k < 8; k++) p(10 + k, 96, 96, Style::screen, fmt("WEAPON %d", k + 1), k);
  static const char* const kSkill[] = {"LOCK ON", "SPLIT BOMB", "FREEZE", "CHARGE", "SPARK",
                                       "LONG RANGE", "TRAIL WAVE", "BLADE RING", "EXTRA LIFE",
                                       "HIT POINTS", "SHOT POWER", "TRACE BURST"};
  for (int k = 0; k < 12; k++) p(18 + k, 460, 50, Style::text, kSkill[k], k);
  p(30, 96, 96, Style::screen, "SHOT 0", 0);
  p(31, 200, 40, Style::text, "TRACES", 2);
  p(32, 200, 40, Style::text, "PRICE", 2);
  p(33, 100, 30, Style::screen, "", 6);
  p(34, 100, 30, Style::screen, "", 2);
  p(35, 96, 96, Style::screen, "LOCKED", 6);
  p(36, 400, 40, Style::text, "NEW WEAPON", 2);
  p(37, 96, 96, Style::screen, "SHOT 1", 1);

  // Power-meter icons: every segment's option 0, and option 1 of segment 1
  // (the dash of character 1).
  for (int s = 0; s <= 5; s++)
    for (int o = 0; o <= (s == 1 ? 1 : 0); o++) {
      // The inner loop runs twice only for s == 1, so 7 (segment, option) pairs each get an _00
      // and an _01 bitmap, 14 in all, the _01 one in colour s + 6.
      bmp(tree, fmt("img/slotsetting/Slot/Slot%02d_%02d_00.bmp", s, o), 28, 14, Style::screen,
          fmt("S%d", s), s);
      bmp(tree, fmt("img/slotsetting/Slot/Slot%02d_%02d_01.bmp", s, o), 28, 14, Style::screen,
          fmt("S%d", s), s + 6);
    }
}

void write_results(Tree& tree) {
  png(tree, "img/end/StageEnd/00.png", W, H, Style::backdrop, "AREA CLEAR", 11);
  png(tree, "img/end/StageEnd/01.png", W, H, Style::backdrop, "GAME OVER", 0);
  png(tree, "img/end/StageEnd/02.png", 630, 80, Style::screen, "AREA CLEAR", 2);
  png(tree, "img/end/StageEnd/03.png", 538, 83, Style::screen, "GAME OVER", 0);
  // Thirteen result strips, 04.png to 16.png, each labelled with its own file number.
  for (int n = 4; n <= 16; n++)
    png(tree, fmt("img/end/StageEnd/%02d.png", n), 400, 60, Style::text, fmt("RESULT %d", n), n);
  png(tree, "img/end/StageEnd/17.png", 400, 30, Style::text, "PRESS A BUTTON", 2);
  png(tree, "img/end/StageEnd/18.png", 80, 32, Style::text, "MAX", 0);
  png(tree, "img/etc/Advice.png", 708, 44, Style::text, "ADVICE", 9);

  png(tree, "img/etc/TalkImg/TalkImg00.png", 770, 300, Style::panel, "", 9);
  png(tree, "img/etc/TalkImg/TalkImg01.png", 260, 420, Style::overlay, "CHARA 0", 0);
  png(tree, "img/etc/TalkImg/TalkImg02.png", 260, 420, Style::overlay, "CHARA 1", 1);
  // Boss portraits take TalkImg03 to TalkImg15, with labels naming rooms 13 to 25 (13 + b).
  for (int b = 0; b <= 12; b++)
    png(tree, fmt("img/etc/TalkImg/TalkImg%02d.png", 3 + b), 260, 420, Style::overlay,
        fmt("BOSS OF ROOM %d", 13 + b), b + 2);

  // The epilogue: pictures, the background, the staff roll's titles.
  for (int n = 0; n <= 3; n++) {
    // The epilogue's second line of text lies over the middle of the
    // picture: its label keeps to the top.
    std::string path = fmt("img/end/Ending/img/%02d.png", n);
    if (tree.omitted(path)) continue;
    // Built unlabelled and labelled afterwards, so the label sits in a 632 x 80 box at the top
    // instead of make_picture's centred box.
    Canvas cv = make_picture(680, 450, Style::screen, "", n);
    cv.label(24, 24, 632, 80, fmt("EPILOGUE %d", n), kWhite);
    tree.write(path, cv.png());
  }
  png(tree, "img/end/Ending/img/04.png", W, H, Style::backdrop, "", 9);
  png(tree, "img/end/Ending/img/05.png", 720, 200, Style::text, "STAFF", 1);
  png(tree, "img/end/Ending/img/06.png", 720, 100, Style::text, "CHARACTER 0", 0);
  png(tree, "img/end/Ending/img/07.png", 720, 100, Style::text, "CHARACTER 1", 1);
  png(tree, "img/end/Ending/img/08.png", 720, 80, Style::text, "KORRINDAL", 2);
  png(tree, "img/end/Ending/img/09.png", 720, 80, Style::text, "THANK YOU FOR PLAYING", 2);
  png(tree, "img/end/Ending/img/10.png", 660, 80, Style::text, "-BRASSWYRM-", 3);
  // Character 0 gets 16 text strips and character 1 gets 12, in folders 00 and 01.
  for (int c = 0; c < 2; c++)
    for (int n = 0; n < (c ? 12 : 16); n++)
      png(tree, fmt("img/end/Ending/text/%02d/%02d.png", c, n), 640, 60, Style::text,
          fmt("EPILOGUE TEXT %d-%d", c, n), n);
}

void write_hud(Tree& tree) {
  // The ring style keeps the middle transparent so the player shows through; the BLOCK label must
  // stay under 120 pixels wide to be drawn.
  png(tree, "img/etc/Blocking.png", 384, 96, Style::ring, "BLOCK", 1);
  png(tree, "img/etc/ExtraAura.png", 128, 128, Style::overlay, "EXTRA", 2);
  png(tree, "img/tres.png", 24, 30, Style::overlay, "", 0);
  bmp(tree, "img/etc/NumberPeriod.bmp", 40, 40, Style::text, "X", 6);
  // Ten digit bitmaps, Number0 to Number9, plus the NumberPeriod bitmap above, all 40 x 40 text
  // strips.
  for (int d = 0; d <= 9; d++) bmp(tree, fmt("img/etc/Number%d.bmp", d), 40, 40, Style::text, fmt("%d", d), 6);
  bmp(tree, "img/etc/WingGauge0.bmp", 30, 20, Style::screen, "", 2);
  bmp(tree, "img/etc/WingGauge1.bmp", 30, 20, Style::screen, "", 7);
  bmp(tree, "img/etc/WingGauge2.bmp", 30, 20, Style::screen, "", 2);
  png(tree, "img/etc/Trophy/00.png", 390, 60, Style::screen, "", 9);
  png(tree, "img/etc/Trophy/01.png", 56, 56, Style::outline, "", 2);
  png(tree, "img/etc/Trophy/02.png", 330, 52, Style::outline, "", 7);
  static const char* const kTrophies[] = {
      "ALL TROPHIES", "ENDING 0",   "ENDING 1",    "30 BLOCKS",  "NO INSTALL", "FEW HITS",
      "ALL TREASURE", "1500 KILLS", "FAST ENDING", "PURE 0",     "PURE 1",     "ALL SKILLS"};
  for (int n = 0; n < 12; n++)
    png(tree, fmt("img/etc/Trophy/text/%02d.png", n), 320, 48, Style::text, kTrophies[n], n);
  {
    // The panel's name goes in its top right corner: the item labels, the
    // cursor and the explanation line cover the rest.
    std::string path = "img/pause/00.png";
    if (!tree.omitted(path)) {
      // Drawn as an unlabelled panel and given its name by hand, 14 pixels from the right edge and
      // 12 from the top, in the same faded colour as make_picture's panel labels.
      Canvas cv = make_picture(640, 320, Style::panel, "", 9);
      Rgb c = palette_colour(9);
      cv.text(640 - 14 - Canvas::text_width("PAUSE", 2), 12, "PAUSE", 2, mix(darker(c), kWhite, 0.45), false);
      tree.write(path, cv.png());
    }
  }
  static const char* const kPause[] = {"RESUME", "TO THE MAP", "TO THE TITLE", "QUIT", "NO", "YES"};
  for (int i = 0; i < 6; i++) png(tree, fmt("img/pause/%02d.png", 1 + i), 400, 50, Style::text, kPause[i], i);
  static const char* const kHelp[] = {"BACK TO PLAY",    "LEAVE FOR THE MAP", "LEAVE FOR THE TITLE",
                                      "QUIT THE GAME",   "REALLY GO TO THE MAP?",
                                      "REALLY GO TO THE TITLE?", "REALLY QUIT?"};
  for (int i = 0; i < 7; i++) png(tree, fmt("img/pause/%02d.png", 7 + i), 600, 40, Style::text, kHelp[i], 3);
}

void write_stage(Tree& tree) {
  for (int a = 0; a <= 11; a++) {
    std::string path = fmt("img/bg/EreaBG%d.png", a);
    if (tree.omitted(path)) continue;
    // Backgrounds are 1600 wide, 320 more than the screen, leaving room to scroll.
    Canvas cv(1600, H, kBlack);
    Rgb c = palette_colour(a);
    cv.gradient(darker(c), darker(darker(c)));
    // Hills and pillars, so that the slow scroll shows.
    for (int i = 0; i < 8; i++) {
      // Eight hills from x = -60 to 1480 (320 wide) and eight pillars from x = 80 to 1480, their
      // heights staggered by i % 3 and i % 2 so the repeats don't line up.
      cv.fill_ellipse(i * 220 - 60, 420 + (i % 3) * 30, 320, 400, darker(palette_colour(a + 4)));
      cv.fill_rect(i * 200 + 80, 160 + (i % 2) * 60, 36, 500, darker(palette_colour(a + 7)));
    }
    cv.frame_rect(0, 0, 1600, H, 4, c);
    cv.label(400, 40, 800, 100, fmt("AREA %d BACKGROUND", a + 1), kWhite);
    tree.write(path, cv.png());
  }
  // Each block type is drawn once per frame from its spec: size, frame count and whether it is
  // solid, crumbling or breakable.
  for (int t = 0; t < kBlockTypes; t++) {
    BlockTypeSpec b = block_type(t);
    for (int f = 0; f < b.frames; f++) {
      std::string path = fmt("img/block/Block%02d_%02d.bmp", t, f);
      if (tree.omitted(path)) continue;
      // Adding f * 5 to the palette index gives each frame of a type a different colour.
      Rgb c = palette_colour(t + f * 5);
      // Solid blocks are filled; other blocks stay kKeyGreen with only a coloured frame.
      Canvas cv(b.w, b.h, b.solid ? c : kKeyGreen);
      if (b.solid) {
        cv.frame_rect(0, 0, b.w, b.h, 2, darker(c));
        // Crumbling blocks get the top-left to bottom-right diagonal and breakable ones the other,
        // so a block that is both shows an X.
        if (b.crumbling) cv.line(2, 2, b.w - 3, b.h - 3, 2, darker(c));
        if (b.breakable) cv.line(2, b.h - 3, b.w - 3, 2, 2, darker(c));
      } else {
        cv.frame_rect(0, 0, b.w, b.h, 2, c);
      }
      cv.label(3, 3, b.w - 6, b.h - 6, fmt("B%d", t), kWhite);
      tree.write(path, cv.bmp());
    }
  }
}

void write_sprites(Tree& tree) {
  for (const KindSpec& s : demo_kinds()) {
    // One picture per variant and frame of every demo kind; the path and its extension come from
    // sprite_path.
    for (int v = 0; v < s.variants; v++) {
      for (int f = 0; f < s.frames; f++) {
        std::string path = sprite_path(s.category, s.kind, v, f);
        if (tree.omitted(path)) continue;
        Rgb c = palette_colour(s.kind * 3 + s.category);
        Canvas cv(s.w, s.h, kKeyGreen);
        auto write = [&]() {
          // The encoder follows the path's extension: .bmp gives a bitmap, anything else a PNG.
          bool bmp = path.size() > 4 && path.compare(path.size() - 4, 4, ".bmp") == 0;
          tree.write(path, bmp ? cv.bmp() : cv.png());
        };
        // Category 4 kinds 52 and 56 get only a 2-pixel frame and a coloured label on kKeyGreen,
        // so the rest stays transparent.
        if (s.category == 4 && (s.kind == 52 || s.kind == 56)) {
          // The shot flashes sit on the player: a frame and a label in its
          // colour, the player seen through them.
          cv.frame_rect(0, 0, s.w, s.h, 2, c);
          cv.label(2, 2, s.w - 4, s.h - 4, fmt("E%d %d.%d", s.kind, v, f), c);
          write();
          continue;
        }
        // Body, with a mark on the side it faces (left, as stored) that
        // moves with the frame number.
        // Rounded body: the corners stay transparent.
        const int r = std::max(2, std::min(s.w, s.h) / 8);
        // Two overlapping rectangles form a cross that leaves an r x r corner transparent at each
        // corner: a 40 x 64 sprite has r = 5.
        cv.fill_rect(0, r, s.w, s.h - 2 * r, c);
        cv.fill_rect(r, 0, s.w - 2 * r, s.h, c);
        const int t = std::max(1, std::min(s.w, s.h) / 16);
        // The darker fill sits t inside the same cross, leaving a rim t wide in the full colour;
        // for 40 x 64, t = 2.
        cv.fill_rect(t, r, s.w - 2 * t, s.h - 2 * r, darker(c));
        cv.fill_rect(r, t, s.w - 2 * r, s.h - 2 * t, darker(c));
        int eye = std::max(2, std::min(s.w, s.h) / 6);
        // The eye moves down half its size per frame: for 40 x 64, eye = 6, so frame 0 puts it at
        // y = 6 and frame 1 at y = 9.
        cv.fill_rect(eye / 2, eye + f * eye / 2, eye, eye, kWhite);
        std::string label = s.w >= 64 && s.h >= 48
                                ? fmt("%s %d V%d F%d", category_name(s.category), s.kind, v, f)
                                : fmt("%c%d %d.%d", category_name(s.category)[0] - 32, s.kind, v, f);
        cv.label(2, 2, s.w - 4, s.h - 4, label, kWhite);
        write();
      }
    }
  }
}

}  // namespace

// Calls the writers one after another: logo, title, map, shop, results, HUD, stage and sprites.
void write_pictures(Tree& tree) {
  write_logo(tree);
  write_title(tree);
  write_map(tree);
  write_shop(tree);
  write_results(tree);
  write_hud(tree);
  write_stage(tree);
  write_sprites(tree);
}
