#pragma once
// What the menus need of the program around them: the window mode, the
// pointer, closing, and the sound volumes.
//
// The program's application class implements it; a back end finds it by
// casting the host application the framework gives it. Without one (a test
// host, a tool) the menus use a quiet stand-in that only remembers the
// values it was given. Main thread only.

#include <string_view>

namespace tarbell::screens {

class MenuHost {
public:
    virtual ~MenuHost() = default;

    virtual bool IsFullscreen() const = 0;
    virtual void SetFullscreen(bool on) = 0;
    // The player asked for a window on the command line: the saved option
    // does not override it (the toggle still works).
    virtual bool IsWindowModeFixed() const { return false; }
    // The system pointer is shown in place of the game's cursor scene.
    virtual bool UsesSystemCursor() const = 0;
    virtual void SetSystemCursor(bool use) = 0;
    // The cursor scene has a "Cursor" node (otherwise the system pointer is
    // the only one there is).
    virtual bool HasCursorNode() const = 0;
    // Asks the player whether to quit; the program ends when the answer is
    // yes.
    virtual void RequestClose() = 0;

    virtual float MusicVolume() const = 0;
    virtual float SoundVolume() const = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual void SetSoundVolume(float volume) = 0;
    virtual void PlayMusic(std::string_view name) = 0;
};

// The stand-in: remembers everything, does nothing.
class QuietMenuHost : public MenuHost {
public:
    bool IsFullscreen() const override { return fullscreen; }
    void SetFullscreen(bool on) override { fullscreen = on; }
    bool UsesSystemCursor() const override { return system_cursor; }
    void SetSystemCursor(bool use) override {
        if (has_cursor_node)
            system_cursor = use;
    }
    bool HasCursorNode() const override { return has_cursor_node; }
    void RequestClose() override { ++close_requests; }
    float MusicVolume() const override { return music_volume; }
    float SoundVolume() const override { return sound_volume; }
    void SetMusicVolume(float volume) override { music_volume = volume; }
    void SetSoundVolume(float volume) override { sound_volume = volume; }
    void PlayMusic(std::string_view name) override { music = name; }

    bool fullscreen = false;
    bool system_cursor = false;
    bool has_cursor_node = true;
    int close_requests = 0;
    float music_volume = 1;
    float sound_volume = 1;
    std::string_view music;
};

} // namespace tarbell::screens
