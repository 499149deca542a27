/*
 * An audio back end that opens SDL's default output device and has SDL's audio thread pull samples
 * from the engine's mixer through callback. Creator initializes audio and opens the device, and
 * only when both succeed does it register the hardware with Manager and unpause it; otherwise it
 * logs and leaves instance null. alive marks a live Creator even when no device opened, so the
 * destructor always clears it.
 */
#include "kesto/noise/hard/sdl.h"

#include "kesto/gluck.h"
#include "kesto/logs/log.h"
#include "kesto/noise/manager.h"

#include <SDL.h>

namespace kesto::noise::hard::sdl {
namespace {

class SdlHardware : public MixerHardware {
public:
    std::string_view name() const override { return "sdl"; }
    SDL_AudioDeviceID device = 0;
};

void callback(void* user, Uint8* stream, int bytes) {
    auto* hw = static_cast<SdlHardware*>(user);
    // A frame is two 16-bit samples, 4 bytes, so a 4096-byte buffer asks the mixer for 1024
    // frames.
    hw->mixer().mix(reinterpret_cast<std::int16_t*>(stream), std::size_t(bytes) / 4);
}

bool alive = false;
SdlHardware* instance = nullptr;

} // namespace

Creator::Creator() {
    if (alive)
        throw Gluck("kesto::noise::hard::sdl::Creator::Creator", "Hardware already exists");
    alive = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logs::log_if_exists(std::string("kesto::noise::hard::sdl: no audio: ") + SDL_GetError() +
                            "\n");
        return;
    }
    auto hw = std::make_unique<SdlHardware>();
    SDL_AudioSpec want{}, have{};
    want.freq = Mixer::output_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = MixerHardware::device_frames;
    want.callback = callback;
    want.userdata = hw.get();
    // With allowed changes 0, SDL converts to the requested format, so the callback can rely on it
    // and have is not read.
    hw->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (hw->device == 0) {
        logs::log_if_exists(std::string("kesto::noise::hard::sdl: cannot open the audio device: ") +
                            SDL_GetError() + "\n");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    instance = hw.release();
    Manager::register_hardware(instance);
    SDL_PauseAudioDevice(instance->device, 0);
}

Creator::~Creator() {
    if (instance) {
        Manager::unregister_hardware(instance);
        SDL_CloseAudioDevice(instance->device);
        delete instance;
        instance = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    alive = false;
}

bool Creator::started() const {
    return instance != nullptr;
}

MixerHardware* Creator::hardware() {
    return instance;
}

} // namespace kesto::noise::hard::sdl
