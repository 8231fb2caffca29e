#include "platform/audio/sdl_audio_backend.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/log/log.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web_audio_unlock.h"
#endif

namespace Quorvel::Platform {
namespace {
constexpr int kRate = 48000;

// libasound prints every failed probe ("ALSA lib ... cannot find card") straight to stderr;
// SDL's own reason reaches our warning, so those lines are dropped. SDL loads the same
// library by the same name, so the handler set here is the one it uses.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}
void SilenceAlsaErrors() {
#ifdef __EMSCRIPTEN__
  return;  // no ALSA in the browser
#endif
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return;
  if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
    set(&QuietAlsa);
  // Kept loaded: the handler must stay in place for as long as SDL may call the library.
}

bool Exists(const std::filesystem::path& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}
}  // namespace

bool SdlAudioBackend::AnyOutputPresent() {
  if (std::getenv("PULSE_SERVER") || std::getenv("PIPEWIRE_REMOTE")) return true;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
    if (Exists(std::filesystem::path(run) / "pulse/native") ||
        Exists(std::filesystem::path(run) / "pipewire-0"))
      return true;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("pcm") && name.ends_with('p')) return true;
  }
  return false;
}

SdlAudioBackend::SdlAudioBackend() : mixer_(kRate) {
  // A sound server before raw ALSA (set here: SDL's hints belong to the game thread).
#ifdef __EMSCRIPTEN__
  // The browser has one driver (Web Audio) and no threads: opened here, started by a touch.
  Open();
  if (device_ != 0) ResumeWebAudioOnFirstTouch();
#else
  if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,pipewire,alsa");
  opener_ = std::thread([this] { Open(); });
#endif
}

void SdlAudioBackend::Open() {
  SilenceAlsaErrors();
  // SDL_AudioInit starts the audio driver alone, not the subsystem count that the game
  // thread's own SDL_InitSubSystem calls keep.
  std::string reason;
  if (SDL_AudioInit(nullptr) != 0) {
    reason = std::string("SDL audio cannot start: ") + SDL_GetError();
  } else {
    audioStarted_ = true;
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;  // about 11 ms: a pickup is heard in the frame it happens
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) reason = std::string("no sound device: ") + SDL_GetError();
  }
  if (device_ == 0) {
    {
      std::lock_guard lock(mixMutex_);
      mixer_ = Mixer(kRate);  // what was queued is never heard
    }
    state_.store(State::Failed, std::memory_order_release);
    Log::Warning("audio: " + reason + "; playing without sound");
    return;
  }
  state_.store(State::Open, std::memory_order_release);
  SDL_PauseAudioDevice(device_, 0);
}

SdlAudioBackend::~SdlAudioBackend() {
  if (opener_.joinable()) opener_.join();
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (audioStarted_) SDL_AudioQuit();
}

void SdlAudioBackend::Callback(void* self, std::uint8_t* stream, int bytes) {
  auto& backend = *static_cast<SdlAudioBackend*>(self);
  std::lock_guard lock(backend.mixMutex_);
  backend.mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

VoiceId SdlAudioBackend::Play(std::shared_ptr<const AudioClip> clip, const PlayOptions& options) {
  if (state() == State::Failed) return 0;
  std::lock_guard lock(mixMutex_);
  return mixer_.Play(std::move(clip), options);
}

void SdlAudioBackend::Stop(VoiceId voice) {
  std::lock_guard lock(mixMutex_);
  mixer_.Stop(voice);
}

void SdlAudioBackend::SetMuted(bool muted) {
  std::lock_guard lock(mixMutex_);
  mixer_.SetMuted(muted);
}

}  // namespace Quorvel::Platform
