// The profiles the game's menus use when no test installed others: the
// saved player profiles (ProfileManager).

#include "kesto/gluck.h"
#include "menu_profiles.h"
#include "meta/profile_manager.h"

namespace tarbell::screens {

namespace {

class GameProfiles : public MenuProfiles {
public:
    int Count() const override { return Manager().Count(); }
    int CurrentIndex() const override { return Manager().CurrentIndex(); }
    std::string Name(int index) const override {
        return index >= 0 && index < Count() ? Manager().At(index).name : std::string();
    }
    int Create(const std::string& name) override { return Manager().Create(name); }
    void Delete(int index) override { Manager().Delete(index); }
    void Select(int index) override { Manager().Select(index); }
    bool NameExists(std::string_view name) const override { return Manager().NameExists(name); }
    float MusicVolume() const override { return Now().musicVolume; }
    float SoundVolume() const override { return Now().soundVolume; }
    void SetMusicVolume(float volume) override { Now().musicVolume = volume; }
    void SetSoundVolume(float volume) override { Now().soundVolume = volume; }
    bool Fullscreen() const override { return Now().fullscreen; }
    void SetFullscreen(bool on) override { Now().fullscreen = on; }
    bool CursorOption() const override { return Now().cursorOption; }
    void SetCursorOption(bool system_cursor) override { Now().cursorOption = system_cursor; }
    // The volumes reach the sound through the program (MenuHost); the
    // switches stay as the sound service has them.
    void ApplyOptions() override {}
    void Save() override {
        try {
            Manager().SaveCurrent();
        } catch (const kesto::Gluck&) {
            // No sound service to read the switches from: the profile alone.
            Now().Save();
        }
    }
    LevelManager* Catalogue() override { return &Now().Levels(); }
    bool ZenOpen() const override { return Now().ZenAvailable(); }
    void RaiseBestTotal(GameMode mode) override { Now().RaiseBestTotal(mode); }
    int BestTotal(GameMode mode) const override {
        return mode == GameMode::Zen ? Now().zenBestTotal : Now().standardBestTotal;
    }

private:
    static ProfileManager& Manager() { return *ProfileManager::Instance(true); }
    static PlayerProfile& Now() { return Manager().Current(); }
};

} // namespace

std::unique_ptr<MenuProfiles> MakeGameProfiles() {
    return std::make_unique<GameProfiles>();
}

} // namespace tarbell::screens
