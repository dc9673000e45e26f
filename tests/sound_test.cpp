// The sound mixer: decoding, copies and positions, resume, volume, handles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/mp3_decoder.h"
#include "platform/sound.h"
#include "platform/sound_internal.h"
#include "platform/timing.h"
#include "platform/window.h"
#include "sound_mp3_maker.h"
#include "test_support.h"

namespace {

constexpr int rate = 44100;
// Frames the headless clock mixes in `ms` milliseconds.
constexpr int64_t ms_frames(int ms) { return static_cast<int64_t>(ms) * rate / 1000; }

class SoundTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_EQ(platform_init(), 0);
    ASSERT_TRUE(sound_device_open());
  }
  // Writes a one-second tone (or other) and loads it.
  int load(const std::vector<uint8_t>& mp3, const std::string& name = "sound/tone.mp3") {
    dir.write(name, as_string(mp3));
    return load_sound((dir.path() + "/" + name).c_str(), 3, -1);
  }
  TempDir dir;
};

// Peak absolute sample of interleaved stereo frames.
int peak(const std::vector<int16_t>& samples) {
  int p = 0;
  for (int16_t s : samples) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

std::vector<int16_t> mix(int frames) {
  std::vector<int16_t> out(2 * static_cast<size_t>(frames), 1);
  sound_mix(out.data(), frames);
  return out;
}

}  // namespace

// Files at other rates and with one channel come out at 44100 Hz stereo,
// whole and audible.
TEST_F(SoundTest, DecodesToTheMixerFormatWithTheFileLength) {
  struct Case {
    int rate, channels, frames;
  } cases[] = {{44100, 2, 44100}, {44100, 1, 20000}, {22050, 1, 11025}, {32000, 2, 16000},
               {48000, 2, 24000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
    std::vector<uint8_t> mp3 = make_test_mp3(c.frames, c.rate, c.channels);
    ASSERT_FALSE(mp3.empty());
    int64_t expected = static_cast<int64_t>(c.frames) * rate / c.rate;
    int h = load(mp3);
    ASSERT_GT(h, 0);
    // Exact at the file's own rate; within a few frames when resampled.
    EXPECT_NEAR(static_cast<double>(sound_length_frames(h)), static_cast<double>(expected),
                c.rate == rate ? 0.0 : 4.0);

    Mp3Decoder decoder;
    ASSERT_TRUE(decoder.open(mp3.data(), mp3.size()));
    std::vector<int16_t> all, chunk(2 * 1000);
    for (int got; (got = decoder.read(chunk.data(), 1000)) > 0;)
      all.insert(all.end(), chunk.begin(), chunk.begin() + 2 * got);
    EXPECT_EQ(static_cast<int64_t>(all.size() / 2), sound_length_frames(h));
    // The tone sounds on both channels through the whole length.
    std::vector<int16_t> left, right, tail;
    for (size_t i = 0; i + 1 < all.size(); i += 2) {
      left.push_back(all[i]);
      right.push_back(all[i + 1]);
    }
    tail.assign(all.end() - std::min<size_t>(all.size(), 2000), all.end());
    EXPECT_GT(peak(left), 8000);
    EXPECT_GT(peak(right), 8000);
    EXPECT_GT(peak(tail), 8000);
    // A seek lands where the frames say.
    ASSERT_TRUE(decoder.seek(all.size() / 4));
    ASSERT_EQ(decoder.read(chunk.data(), 10), 10);
    EXPECT_NEAR(chunk[0], all[all.size() / 2], 64);
    release_sound(h);
  }
}

// One table over the life of a sound, checked through the positions of its
// copies (oldest start first) as the headless clock advances.
TEST_F(SoundTest, CopiesFollowPlayStopResumeAndTheThreeCopyLimit) {
  const int64_t length = 44100;
  int h = load(make_test_mp3(static_cast<int>(length)));
  ASSERT_GT(h, 0);
  ASSERT_EQ(sound_length_frames(h), length);

  enum Op { play, stop, wait };
  struct Step {
    Op op;
    int a, b;  // play: mode, from_top; wait: milliseconds
    std::vector<int64_t> positions;
    int64_t resume;  // -1: not checked
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const int64_t f100 = ms_frames(100);
  Case cases[] = {
      {"once ends after its length",
       {{play, 1, 1, {0}, -1}, {wait, 500, 0, {ms_frames(500)}, -1}, {wait, 600, 0, {}, -1}}},
      {"a loop starts over at the end",
       {{play, 3, 1, {0}, -1}, {wait, 1500, 0, {ms_frames(1500) - length}, -1},
        {wait, 1000, 0, {ms_frames(2500) - 2 * length}, -1}}},
      {"stop remembers, resume goes on from there",
       {{play, 3, 1, {0}, -1}, {wait, 300, 0, {ms_frames(300)}, -1},
        {stop, 0, 0, {}, ms_frames(300)}, {wait, 1000, 0, {}, -1},
        {play, 3, 0, {ms_frames(300)}, -1}, {wait, 100, 0, {ms_frames(400)}, -1}}},
      {"a play from the top after a stop restarts",
       {{play, 3, 1, {0}, -1}, {wait, 300, 0, {ms_frames(300)}, -1},
        {stop, 0, 0, {}, ms_frames(300)}, {play, 3, 1, {0}, ms_frames(300)}}},
      {"a resume while sounding lets the copy go on",
       {{play, 3, 1, {0}, -1}, {wait, 200, 0, {ms_frames(200)}, -1},
        {play, 3, 0, {ms_frames(200)}, -1}}},
      {"a resumed once-sound ends at its end",
       {{play, 1, 1, {0}, -1}, {wait, 800, 0, {ms_frames(800)}, -1},
        {stop, 0, 0, {}, ms_frames(800)}, {play, 1, 0, {ms_frames(800)}, -1},
        {wait, 300, 0, {}, -1}}},
      {"three copies overlap; a fourth play restarts the oldest",
       {{play, 1, 1, {0}, -1}, {wait, 100, 0, {f100}, -1},
        {play, 1, 1, {f100, 0}, -1}, {wait, 100, 0, {2 * f100, f100}, -1},
        {play, 1, 1, {2 * f100, f100, 0}, -1}, {wait, 100, 0, {3 * f100, 2 * f100, f100}, -1},
        {play, 1, 1, {2 * f100, f100, 0}, -1}, {wait, 100, 0, {3 * f100, 2 * f100, f100}, -1},
        {stop, 0, 0, {}, f100}}},
      {"stop with nothing sounding keeps the remembered point",
       {{play, 1, 1, {0}, -1}, {wait, 200, 0, {ms_frames(200)}, -1},
        {stop, 0, 0, {}, ms_frames(200)}, {stop, 0, 0, {}, ms_frames(200)},
        {play, 1, 1, {0}, -1}, {wait, 1100, 0, {}, -1}, {stop, 0, 0, {}, ms_frames(200)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a silent sound remembering nothing.
    h = load(make_test_mp3(static_cast<int>(length)));
    ASSERT_GT(h, 0);
    for (size_t i = 0; i < c.steps.size(); i++) {
      const Step& s = c.steps[i];
      SCOPED_TRACE(testing::Message() << "step " << i);
      if (s.op == play) {
        EXPECT_EQ(play_sound(h, s.a, s.b), 0);
      } else if (s.op == stop) {
        EXPECT_EQ(stop_sound(h), 0);
      }
      if (s.op == wait) wait_ms(s.a);
      EXPECT_EQ(sound_copy_positions(h), s.positions);
      EXPECT_EQ(sound_is_playing(h), s.positions.empty() ? 0 : 1);
      if (s.resume >= 0) {
        EXPECT_EQ(sound_resume_position(h), s.resume);
      }
    }
    release_sound(h);
  }
}

// The mixed output carries each sound at its volume; volume 0 is silence.
TEST_F(SoundTest, MixesCopiesAtTheirVolumeAndSilenceAtZero) {
  int h = load(make_test_mp3(44100));
  ASSERT_GT(h, 0);
  EXPECT_EQ(peak(mix(2000)), 0);  // nothing sounds yet
  play_sound(h, 3, 1);
  int full = peak(mix(4000));
  EXPECT_GT(full, 8000);
  set_sound_volume(20, h);
  int quiet = peak(mix(4000));
  EXPECT_LT(quiet, full / 3);
  EXPECT_GT(quiet, full / 12);  // still clearly there at the game's default
  set_sound_volume(0, h);
  EXPECT_EQ(peak(mix(4000)), 0);
  ASSERT_EQ(sound_copy_positions(h).size(), 1u);
  EXPECT_EQ(sound_copy_positions(h)[0], 12000);  // silent copies still advance
  // Out-of-range volumes are held to the scale.
  set_sound_volume(1000, h);
  EXPECT_GT(peak(mix(4000)), 8000);
  set_sound_volume(-5, h);
  EXPECT_EQ(peak(mix(4000)), 0);
}

TEST(SoundVolume, CurveIsSilentAtZeroFullAtTheTopAndAudibleAtTheDefaults) {
  EXPECT_EQ(sound_volume_gain(0), 0);
  EXPECT_EQ(sound_volume_gain(255), 65536);
  EXPECT_EQ(sound_volume_gain(-1), 0);
  EXPECT_EQ(sound_volume_gain(400), 65536);
  auto db = [](int v) { return 20.0 * std::log10(sound_volume_gain(v) / 65536.0); };
  EXPECT_NEAR(db(20), -16.6, 0.1);
  EXPECT_NEAR(db(25), -15.1, 0.1);
  EXPECT_NEAR(db(100), -6.1, 0.1);
  EXPECT_GT(sound_volume_gain(1), 0);
  for (int v = 1; v < 256; v++) ASSERT_GT(sound_volume_gain(v), sound_volume_gain(v - 1)) << v;
}

TEST_F(SoundTest, BadFilesAndInvalidHandlesDoNothing) {
  std::vector<uint8_t> good = make_test_mp3(22050);
  EXPECT_EQ(load_sound((dir.path() + "/sound/missing.mp3").c_str(), 3, -1), -1);
  EXPECT_EQ(load_sound(nullptr, 3, -1), -1);
  EXPECT_EQ(load(std::vector<uint8_t>(), "sound/empty.mp3"), -1);
  std::string text = "This is a text file and no sound at all.\n";
  EXPECT_EQ(load(std::vector<uint8_t>(text.begin(), text.end()), "sound/text.mp3"), -1);
  std::vector<uint8_t> noise(20000);
  srand(7);
  for (auto& b : noise) b = static_cast<uint8_t>(rand());
  int n = load(noise, "sound/noise.mp3");  // may pass as a stream of junk frames
  if (n > 0) {
    play_sound(n, 1, 1);
    wait_ms(3000);
    release_sound(n);
  }
  // A cut-off file plays what it has.
  std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
  int h = load(cut, "sound/cut.mp3");
  ASSERT_GT(h, 0);
  EXPECT_LT(sound_length_frames(h), 22050);
  play_sound(h, 1, 1);
  wait_ms(1000);
  EXPECT_EQ(sound_is_playing(h), 0);

  int released = load(good, "sound/good.mp3");
  ASSERT_GT(released, 0);
  play_sound(released, 3, 1);
  EXPECT_EQ(release_sound(released), 0);
  EXPECT_EQ(peak(mix(2000)), 0);
  for (int bad : {0, -1, 12345, released}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(play_sound(bad, 1, 1), -1);
    EXPECT_EQ(stop_sound(bad), -1);
    EXPECT_EQ(set_sound_volume(100, bad), -1);
    EXPECT_EQ(sound_is_playing(bad), 0);
    EXPECT_EQ(release_sound(bad), -1);
    EXPECT_TRUE(sound_copy_positions(bad).empty());
  }
  // Handles are not reused after a release.
  int again = load(good, "sound/good.mp3");
  EXPECT_GT(again, released);
}

// Loading goes through the file streams (backslashes and any case); a second
// platform_init keeps sounds; platform_end silences them until the next one.
TEST_F(SoundTest, LoadsThroughStreamsAndOutlivesPlatformRestarts) {
  dir.write("sound/bgm00.mp3", as_string(make_test_mp3(44100)));
  headless_trace_enable(true);
  int h = load_sound((dir.path() + "\\SOUND\\BGM00.MP3").c_str(), 3, -1);
  ASSERT_GT(h, 0);
  play_sound(h, 3, 1);
  set_sound_volume(25, h);
  stop_sound(h);
  EXPECT_GE(trace_find("load_sound("), 0);
  EXPECT_GE(trace_find("play_sound(" + std::to_string(h) + ", 3, 1)"), 0);
  EXPECT_GE(trace_find("set_sound_volume(25, " + std::to_string(h) + ")"), 0);
  EXPECT_GE(trace_find("stop_sound(" + std::to_string(h) + ")"), 0);

  play_sound(h, 3, 1);
  ASSERT_EQ(platform_init(), 0);  // as after a window-mode switch
  EXPECT_EQ(sound_is_playing(h), 1);
  wait_ms(100);
  EXPECT_EQ(sound_copy_positions(h), std::vector<int64_t>{ms_frames(100)});

  platform_end();
  EXPECT_FALSE(sound_device_open());
  EXPECT_EQ(sound_is_playing(h), 0);
  EXPECT_EQ(play_sound(h, 1, 1), 0);  // no device: nothing sounds
  EXPECT_EQ(sound_is_playing(h), 0);
  ASSERT_EQ(platform_init(), 0);
  EXPECT_TRUE(sound_device_open());
  play_sound(h, 1, 1);
  EXPECT_EQ(sound_is_playing(h), 1);
}

// Effects come and go around looping music without leaking decoders.
TEST_F(SoundTest, DecodersAreReusedAsCopiesComeAndGo) {
  int music = load(make_test_mp3(44100), "sound/bgm.mp3");
  int effect = load(make_test_mp3(4410, 44100, 1), "sound/se.mp3");
  ASSERT_GT(music, 0);
  ASSERT_GT(effect, 0);
  play_sound(music, 3, 1);
  for (int i = 0; i < 200; i++) {
    play_sound(effect, 1, 1);
    wait_ms(16);
  }
  EXPECT_EQ(sound_is_playing(music), 1);
  EXPECT_LE(sound_decoder_count(), 8);
  stop_sound(music);
  wait_ms(500);
  EXPECT_EQ(sound_is_playing(effect), 0);
  EXPECT_LE(sound_decoder_count(), 8);
}
