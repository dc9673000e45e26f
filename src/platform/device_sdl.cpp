// SDL2 device: opens the window, presents the frame, reads keyboard and game
// controller and runs the audio device. Drawing happens elsewhere, in
// software; this file only shows the result.
//
// Controller map (SDL game-controller layout, as an XInput pad numbers its
// buttons): A 1, B 2, X 3, Y 4, left shoulder 5, right shoulder 6, back 7,
// start 8, left stick press 9, right stick press 10, guide 11, left trigger
// 12, right trigger 13 (pad button i is bit 3 + i). The d-pad and the left
// stick give the directions; the stick counts once it is pushed past half its
// travel (16384 of 32767), the triggers likewise.
#include <SDL.h>
#include <time.h>

#include "platform/alsa_quiet.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/startup_checks.h"
#include "platform/window.h"

namespace {

// All SDL objects live in this single global. filter -1 means no texture was made for any filter
// yet, so the next device_open_window creates one. In the shown code, closed is never cleared once
// set.
struct SdlDevice {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_GameController* pad = nullptr;
  SDL_AudioDeviceID audio = 0;
  DeviceAudioCallback audio_callback = nullptr;
  bool focused = true;
  bool closed = false;
  int filter = -1;
};

SdlDevice sdl;

// This is half of the 32767 axis range. It is used both for the left stick and for the two
// triggers.
constexpr int stick_threshold = 16384;

// Keeps the controller already open. Otherwise it opens the first joystick that SDL maps as a game
// controller.
void open_first_pad() {
  if (sdl.pad) return;
  for (int i = 0; i < SDL_NumJoysticks(); i++) {
    if (SDL_IsGameController(i)) {
      sdl.pad = SDL_GameControllerOpen(i);
      if (sdl.pad) return;
    }
  }
}

// The window icon (resource 101): a small brass diamond drawn here.
void set_icon(SDL_Window* window) {
  constexpr int size = 32;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  auto* px = static_cast<uint32_t*>(icon->pixels);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      // Uses the Manhattan distance from (15, 15): d < 12 is the fill, 12 to 14 the outline, and
      // the rest is transparent. The pitch is in bytes, hence / 4 to index pixels.
      int d = abs(x - 15) + abs(y - 15);
      uint32_t c = d < 12 ? 0xFFC89020u : d < 15 ? 0xFF5A3A10u : 0x00000000u;
      px[y * (icon->pitch / 4) + x] = c;
    }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

void audio_trampoline(void*, Uint8* stream, int len) {
  // The device delivers len bytes of stereo 16-bit audio, 4 bytes per frame, so 4096 bytes are
  // 1024 frames. Without a callback, the buffer is filled with silence.
  int frames = len / 4;
  if (sdl.audio_callback)
    sdl.audio_callback(reinterpret_cast<int16_t*>(stream), frames);
  else
    SDL_memset(stream, 0, len);
}

}  // namespace

bool device_open_window(const DeviceWindowConfig& config) {
  // Video and controller support are initialised only when video is not yet up, i.e. on the first
  // open or after device_close_window.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
      error_log("SDL: %s\n", SDL_GetError());
      return false;
    }
    // Without a display SDL falls back to a driver that shows nothing: the
    // game would run unseen, a core busy, unless the user asked for that.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (video_driver_shows_nothing(driver, SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
      error_log(
          "display: there is no display to show the window on (SDL found none and took its "
          "\"%s\" video driver, which shows nothing).\n"
          "  Start the game in a desktop session (DISPLAY or WAYLAND_DISPLAY set; over ssh: "
          "ssh -X),\n"
          "  or play without a window with build/korr_runner (SDL_VIDEODRIVER=%s runs the game "
          "unseen all the same).\n",
          driver, driver);
      // Shutting the subsystems down again makes a later open repeat initialisation and this
      // display check.
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
      return false;
    }
  }
  // The window size truncates frame size times scale, e.g. scale 1.5 gives 1920 x 1080.
  int w = static_cast<int>(frame_width * config.scale);
  int h = static_cast<int>(frame_height * config.scale);
  Uint32 fullscreen = config.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The first call creates the window and renderer. Later calls only change the title, full-screen
  // state, size and position of the existing window.
  if (!sdl.window) {
    sdl.window = SDL_CreateWindow(config.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                  h, fullscreen);
    if (!sdl.window) {
      error_log("SDL: %s\n", SDL_GetError());
      return false;
    }
    set_icon(sdl.window);
    sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_ACCELERATED);
    // Falls back to the software renderer when no accelerated one can be created.
    if (!sdl.renderer) sdl.renderer = SDL_CreateRenderer(sdl.window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl.renderer) {
      error_log("SDL: %s\n", SDL_GetError());
      return false;
    }
    // With a logical size, the renderer scales the 1280 x 720 frame to any window or desktop size,
    // keeping its aspect ratio.
    SDL_RenderSetLogicalSize(sdl.renderer, frame_width, frame_height);
  } else {
    SDL_SetWindowTitle(sdl.window, config.title);
    SDL_SetWindowFullscreen(sdl.window, fullscreen);
    // The size and centring apply only in a window; desktop full screen takes the desktop's size.
    if (config.windowed) {
      SDL_SetWindowSize(sdl.window, w, h);
      SDL_SetWindowPosition(sdl.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  // The scale-quality hint is read when a texture is created, so a changed filter needs a new
  // texture.
  if (sdl.filter != config.filter || !sdl.texture) {
    if (sdl.texture) SDL_DestroyTexture(sdl.texture);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, config.filter ? "linear" : "nearest");
    sdl.texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, frame_width, frame_height);
    if (!sdl.texture) {
      error_log("SDL: %s\n", SDL_GetError());
      return false;
    }
    sdl.filter = config.filter;
  }
  // Each open tries to find a controller if none is held.
  open_first_pad();
  return true;
}

void device_close_window() {
  // Everything is released, and filter is reset to -1, so the next device_open_window builds a new
  // texture. Quitting the subsystems makes that open initialise SDL and check the display again.
  if (sdl.pad) SDL_GameControllerClose(sdl.pad);
  if (sdl.texture) SDL_DestroyTexture(sdl.texture);
  if (sdl.renderer) SDL_DestroyRenderer(sdl.renderer);
  if (sdl.window) SDL_DestroyWindow(sdl.window);
  sdl.pad = nullptr;
  sdl.texture = nullptr;
  sdl.renderer = nullptr;
  sdl.window = nullptr;
  sdl.filter = -1;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool device_pump_events(bool wait_while_inactive) {
  SDL_Event e;
  auto handle = [](const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_QUIT:
        sdl.closed = true;
        break;
      case SDL_CONTROLLERDEVICEADDED:
        open_first_pad();
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        // A removal event may concern another controller. Ours is closed only when it is no longer
        // attached, and then another one is looked for.
        if (sdl.pad && !SDL_GameControllerGetAttached(sdl.pad)) {
          SDL_GameControllerClose(sdl.pad);
          sdl.pad = nullptr;
          open_first_pad();
        }
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) sdl.focused = true;
        if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) sdl.focused = false;
        break;
      default:
        break;
    }
  };
  while (SDL_PollEvent(&e)) handle(e);
  // After draining the queue, this blocks on events while the window is unfocused, until focus
  // returns, the window is closed or there is no window.
  while (wait_while_inactive && !sdl.focused && !sdl.closed && sdl.window) {
    if (SDL_WaitEvent(&e)) handle(e);
  }
  return sdl.closed;
}

void device_present(const uint32_t* pixels, int pitch) {
  if (!sdl.renderer || !sdl.texture) return;
  // The pitch is given in pixels, and SDL expects bytes per row, hence * 4. Clearing to black
  // fills any bars the logical size leaves around the frame.
  SDL_UpdateTexture(sdl.texture, nullptr, pixels, pitch * 4);
  SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
  SDL_RenderClear(sdl.renderer);
  SDL_RenderCopy(sdl.renderer, sdl.texture, nullptr, nullptr);
  SDL_RenderPresent(sdl.renderer);
}

uint32_t device_keyboard_bits() {
  const Uint8* k = SDL_GetKeyboardState(nullptr);
  if (!k) return 0;
  uint32_t bits = 0;
  // Direction bits are down 0x1, left 0x2, right 0x4 and up 0x8, from the arrow keys or the
  // keypad.
  if (k[SDL_SCANCODE_DOWN] || k[SDL_SCANCODE_KP_2]) bits |= 0x1;
  if (k[SDL_SCANCODE_LEFT] || k[SDL_SCANCODE_KP_4]) bits |= 0x2;
  if (k[SDL_SCANCODE_RIGHT] || k[SDL_SCANCODE_KP_6]) bits |= 0x4;
  if (k[SDL_SCANCODE_UP] || k[SDL_SCANCODE_KP_8]) bits |= 0x8;
  static const SDL_Scancode buttons[10] = {SDL_SCANCODE_Z, SDL_SCANCODE_X,      SDL_SCANCODE_C,
                                           SDL_SCANCODE_A, SDL_SCANCODE_S,      SDL_SCANCODE_D,
                                           SDL_SCANCODE_Q, SDL_SCANCODE_W,      SDL_SCANCODE_ESCAPE,
                                           SDL_SCANCODE_SPACE};
  for (int i = 0; i < 10; i++)
    if (k[buttons[i]]) bits |= 0x10u << i;
  return bits;
}

uint32_t device_pad_bits() {
  if (!sdl.pad) return 0;
  SDL_GameController* p = sdl.pad;
  uint32_t bits = 0;
  int lx = SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTX);
  int ly = SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_LEFTY);
  // The stick's y axis grows downward, so a positive ly counts as down.
  if (SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_DOWN) || ly > stick_threshold)
    bits |= 0x1;
  if (SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_LEFT) || lx < -stick_threshold)
    bits |= 0x2;
  if (SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || lx > stick_threshold)
    bits |= 0x4;
  if (SDL_GameControllerGetButton(p, SDL_CONTROLLER_BUTTON_DPAD_UP) || ly < -stick_threshold)
    bits |= 0x8;
  static const SDL_GameControllerButton buttons[11] = {
      SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,
      SDL_CONTROLLER_BUTTON_X,          SDL_CONTROLLER_BUTTON_Y,
      SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
      SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,
      SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
      SDL_CONTROLLER_BUTTON_GUIDE};
  // Button i sets 0x10 << i, from A at 0x10 to guide at 0x10 << 10. The triggers then take 0x10 <<
  // 11 and 0x10 << 12.
  for (int i = 0; i < 11; i++)
    if (SDL_GameControllerGetButton(p, buttons[i])) bits |= 0x10u << i;
  if (SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > stick_threshold)
    bits |= 0x10u << 11;
  if (SDL_GameControllerGetAxis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > stick_threshold)
    bits |= 0x10u << 12;
  return bits;
}

uint64_t device_ticks_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Milliseconds from a monotonic clock, so changes of the wall clock do not disturb timing.
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void device_sleep_ms(int ms) {
  if (ms > 0) SDL_Delay(static_cast<Uint32>(ms));
}

int device_ask_yes_no(const char* caption, const char* text) {
  // Escape chooses the button with id 0 and Return the one with id 1.
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "いいえ"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "はい"},
  };
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_INFORMATION;
  data.title = caption;
  data.message = text;
  data.numbuttons = 2;
  data.buttons = buttons;
  int pressed = -1;
  if (SDL_ShowMessageBox(&data, &pressed) != 0) {
    // Counts as neither answer: the window opens at full size.
    error_log("start-up question: cannot show the window-size dialog (%s); starting at %dx%d\n",
              SDL_GetError(), frame_width, frame_height);
    return -1;
  }
  // Closing the box without choosing a button leaves pressed at -1, which gives -1 like a failure.
  return pressed == 1 ? 1 : pressed == 0 ? 0 : -1;
}

bool device_audio_open(DeviceAudioCallback callback) {
  // SDL tries its drivers in turn; the ALSA library reports every step of a
  // failed open on standard error. The caller says in one line that there is
  // no device, so nothing else is printed here.
  alsa_errors_quiet();
  // The audio subsystem is initialised only once and reused by later opens.
  bool open = SDL_WasInit(SDL_INIT_AUDIO) || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (open) {
    sdl.audio_callback = callback;
    SDL_AudioSpec want{};
    want.freq = device_audio_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // Asks for 44100 Hz signed 16-bit stereo in 1024-frame buffers. With a null obtained spec, SDL
    // converts if the device runs a different format.
    want.samples = 1024;
    want.callback = audio_trampoline;
    sdl.audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    open = sdl.audio != 0;
  }
  alsa_errors_restore();
  if (!open) {
    sdl.audio_callback = nullptr;
    return false;
  }
  // An opened SDL audio device starts paused; unpausing it starts the callbacks.
  SDL_PauseAudioDevice(sdl.audio, 0);
  return true;
}

void device_audio_close() {
  if (sdl.audio) SDL_CloseAudioDevice(sdl.audio);
  // Clearing the callback makes audio_trampoline output silence if it runs again.
  sdl.audio = 0;
  sdl.audio_callback = nullptr;
}

void device_audio_lock() {
  // While locked, the audio callback cannot run, so the mixer's state can be changed from the main
  // thread. Without a device, this does nothing.
  if (sdl.audio) SDL_LockAudioDevice(sdl.audio);
}
void device_audio_unlock() {
  if (sdl.audio) SDL_UnlockAudioDevice(sdl.audio);
}
