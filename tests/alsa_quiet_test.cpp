#include "platform/alsa_quiet.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

// The ALSA library's own error output is switched off and back on. A PCM
// name that does not exist makes the library report it on standard error,
// with or without a sound card.
TEST(AlsaQuiet, TheLibrarysErrorOutputIsSwitchedOffAndBack) {
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) GTEST_SKIP() << "no ALSA library here";
  using PcmOpen = int (*)(void** pcm, const char* name, int stream, int mode);
  using PcmClose = int (*)(void* pcm);
  auto pcm_open = reinterpret_cast<PcmOpen>(dlsym(library, "snd_pcm_open"));
  auto pcm_close = reinterpret_cast<PcmClose>(dlsym(library, "snd_pcm_close"));
  ASSERT_TRUE(pcm_open && pcm_close);
  auto open_missing_device = [&] {
    testing::internal::CaptureStderr();
    void* pcm = nullptr;
    if (pcm_open(&pcm, "korr_no_such_device", 0, 0) == 0) pcm_close(pcm);
    return testing::internal::GetCapturedStderr();
  };

  std::string loud = open_missing_device();
  ASSERT_NE(loud.find("korr_no_such_device"), std::string::npos) << loud;
  ASSERT_TRUE(alsa_errors_quiet());
  EXPECT_EQ(open_missing_device(), "");
  alsa_errors_restore();
  EXPECT_EQ(open_missing_device(), loud);
  dlclose(library);
}
