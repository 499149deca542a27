#include "meta/profile_manager.h"

#include "achievements/achievement_collection.h"
#include "kesto/logs/log.h"
#include "kesto/resource/file_output.h"
#include "kesto/resource/filesystem_string.h"
#include "meta/profile_stream.h"
#include "sound/sound_cues.h"

#include <algorithm>
#include <cstdio>
#include <set>

namespace tarbell {

namespace {

struct Configuration {
    std::string folder;
    ProfileContent content;
};

Configuration& NextConfiguration() {
    static Configuration configuration;
    return configuration;
}

std::unique_ptr<ProfileManager>& TheManager() {
    static std::unique_ptr<ProfileManager> manager;
    return manager;
}

kesto::FilesystemString Path(const std::string& text) {
    return kesto::FilesystemString(text, false);
}

// The slot of a file named exactly "profile<N>.dat" (N written as "%d"
// writes it), or -1.
int SlotOf(std::string_view name) {
    constexpr std::string_view prefix = "profile", suffix = ".dat";
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(suffix))
        return -1;
    const std::string_view digits =
        name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (digits.size() > 6 || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    int slot = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return -1;
        slot = slot * 10 + (c - '0');
    }
    return slot;
}

} // namespace

ProfileContent ProfileContent::FromData() {
    return {[] { return LevelManager::Load(); }, [] { return AchievementCollection::Load(); }};
}

// --- the process-wide manager -----------------------------------------------------

ProfileManager* ProfileManager::Instance(bool create) {
    std::unique_ptr<ProfileManager>& manager = TheManager();
    if (!create) {
        manager.reset();
        return nullptr;
    }
    if (!manager) {
        Configuration& next = NextConfiguration();
        manager = std::make_unique<ProfileManager>(
            next.folder, next.content.catalogue ? next.content : ProfileContent::FromData());
    }
    return manager.get();
}

void ProfileManager::Configure(std::string folder, ProfileContent content) {
    NextConfiguration() = {std::move(folder), std::move(content)};
}

// --- loading ----------------------------------------------------------------------

ProfileManager::ProfileManager(std::string folder, ProfileContent content)
    : folder_(folder.empty() ? kesto::FilesystemString(kFolder).str() : Path(folder).str()),
      content_(std::move(content)) {
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
    Load();
}

ProfileManager::~ProfileManager() {
    current_ = nullptr;
    profiles_.clear(); // each profile saves itself
}

std::string ProfileManager::SlotPath(int slot) const {
    return folder_ + "/profile" + std::to_string(slot) + ".dat";
}

std::string ProfileManager::SettingsPath() const {
    return folder_ + "/" + std::string(kSettingsFile);
}

std::unique_ptr<PlayerProfile> ProfileManager::NewProfile(int slot) {
    return std::make_unique<PlayerProfile>(SlotPath(slot), content_.catalogue(),
                                           content_.achievements());
}

std::unique_ptr<PlayerProfile> ProfileManager::LoadProfile(const std::string& path, int slot) {
    auto profile =
        std::make_unique<PlayerProfile>(path, content_.catalogue(), content_.achievements());
    profile->SetSaveOnDestroy(false);
    if (!profile->ReadFile())
        return nullptr;
    profile->SetSaveOnDestroy(true);
    profile->SetFilePath(SlotPath(slot));
    return profile;
}

void ProfileManager::Load() {
    // Temporary files of a save that was cut short (the program was killed
    // between writing and renaming); the real files beside them are whole.
    for (const auto& entry : kesto::resource::list_folder(Path(folder_), "*.dat.tmp-*"))
        if (!entry.is_folder)
            kesto::resource::delete_file(Path(folder_ + "/" + entry.name));

    // The slots on disk, in order. A gap (a file deleted by hand) does not
    // end the scan: the profiles after it move up.
    std::set<int> slots;
    for (const auto& entry : kesto::resource::list_folder(Path(folder_), "profile*.dat"))
        if (!entry.is_folder && SlotOf(entry.name) >= 0)
            slots.insert(SlotOf(entry.name));

    for (int slot : slots) {
        const std::string path = SlotPath(slot);
        const int position = Count();
        std::unique_ptr<PlayerProfile> profile = LoadProfile(path, position);
        if (!profile) {
            // Listed but not readable (its permissions): moved aside, so that
            // the profile moving up into its number cannot replace it.
            const std::string aside = path + ".unreadable";
            const bool moved = std::rename(path.c_str(), aside.c_str()) == 0;
            kesto::logs::log_if_exists(path + ": cannot be read" +
                                       (moved ? "; kept as " + aside : std::string()) + "\n");
            continue;
        }
        if (!profile->valid)
            continue;
        if (position != slot)
            kesto::logs::log_if_exists(path + ": moves up to " + SlotPath(position) + "\n");
        // Saved back in the current format (and under its new number when
        // an earlier slot was empty; the old file goes only after the new
        // one is safely written).
        if (profile->Save() && position != slot)
            kesto::resource::delete_file(Path(path));
        profiles_.push_back(std::move(profile));
    }

    if (profiles_.empty()) {
        profiles_.push_back(NewProfile(0));
        SetCurrent(profiles_.front().get());
        profiles_.front()->Save();
        return;
    }

    std::int32_t index = 0;
    if (kesto::resource::FilePtr file = kesto::resource::open_file(Path(SettingsPath()), "rb")) {
        std::uint8_t raw[4];
        if (std::fread(raw, 1, 4, file.get()) == 4) {
            ByteReader stream(raw);
            stream.ReadInt32(index);
        }
    }
    // A number outside the list (a stale or damaged file) picks the first
    // profile, as a missing file does.
    SetCurrent(index >= 0 && index < Count() ? profiles_[static_cast<std::size_t>(index)].get()
                                             : profiles_.front().get());
}

// --- the list ---------------------------------------------------------------------

PlayerProfile& ProfileManager::Current() {
    if (!current_)
        SetCurrent(profiles_.front().get());
    return *current_;
}

int ProfileManager::CurrentIndex() const {
    for (std::size_t i = 0; i < profiles_.size(); ++i)
        if (profiles_[i].get() == current_)
            return static_cast<int>(i);
    return -1;
}

void ProfileManager::SetCurrent(PlayerProfile* profile) {
    current_ = profile;
    // Only the playing profile answers the achievement cheat words.
    for (const auto& each : profiles_)
        each->Achievements().SetCheatWordsEnabled(each.get() == profile);
}

int ProfileManager::Create(std::string_view name) {
    if (Count() >= kMaxProfiles)
        return -1;
    const int slot = Count();
    profiles_.push_back(NewProfile(slot));
    PlayerProfile& profile = *profiles_.back();
    profile.name = std::string(name);
    SetCurrent(&profile);
    profile.Save();
    return slot;
}

void ProfileManager::Delete(int index) {
    if (Count() < 2)
        return;
    if (index == -1)
        index = 0;
    if (index < 0 || index >= Count())
        return;
    const int before = Count();
    const auto victim = profiles_.begin() + index;
    const bool wasCurrent = victim->get() == current_;
    if (wasCurrent)
        current_ = nullptr;
    (*victim)->SetSaveOnDestroy(false);
    profiles_.erase(victim);

    // New files first, each whole on disk before the next step. The last
    // file goes only when they all made it: on a full disk or a read-only
    // folder it may be the only copy of a remaining profile.
    bool saved = true;
    for (int slot = 0; slot < Count(); ++slot) {
        PlayerProfile& profile = *profiles_[static_cast<std::size_t>(slot)];
        profile.SetFilePath(SlotPath(slot));
        saved = profile.Save() && saved;
    }
    if (saved)
        kesto::resource::delete_file(Path(SlotPath(before - 1)));
    SetCurrent(wasCurrent ? profiles_.front().get() : current_);
}

void ProfileManager::Select(int index) {
    if (index >= 0 && index < Count())
        SetCurrent(profiles_[static_cast<std::size_t>(index)].get());
}

bool ProfileManager::NameExists(std::string_view name) const {
    return std::any_of(profiles_.begin(), profiles_.end(),
                       [&](const auto& profile) { return profile->name == name; });
}

// --- saving and options -----------------------------------------------------------

bool ProfileManager::WriteSettings() const {
    ByteWriter stream;
    stream.WriteInt32(CurrentIndex());
    std::string error;
    if (kesto::resource::atomic_write(Path(SettingsPath()), stream.Bytes(), &error))
        return true;
    kesto::logs::log_if_exists("The current profile was not recorded: " + error + "\n");
    return false;
}

void ProfileManager::SaveCurrent(tarbell::SoundCueService& cues) {
    WriteSettings();
    PlayerProfile& profile = Current();
    profile.soundOn = cues.SoundOn();
    profile.musicOn = cues.MusicOn();
    profile.Save();
}

void ProfileManager::SaveCurrentKeepingSwitches() {
    WriteSettings();
    Current().Save();
}

void ProfileManager::SaveCurrent() {
    SaveCurrent(tarbell::SoundCueService::Instance());
}

void ProfileManager::ApplyOptions(tarbell::SoundCueService& cues) {
    const PlayerProfile& profile = Current();
    cues.SetMusicVolume(profile.musicVolume);
    cues.SetSoundVolume(profile.soundVolume);
    cues.SetSoundOn(profile.soundOn);
    cues.SetMusicOn(profile.musicOn);
}

void ProfileManager::ApplyOptions() {
    ApplyOptions(tarbell::SoundCueService::Instance());
}

// --- names ------------------------------------------------------------------------

namespace profile_names {

bool Accepts(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9');
}

std::string Type(std::string_view name, char32_t c) {
    std::string out(name);
    if (Accepts(c) && out.size() < kMaxLength)
        out.push_back(static_cast<char>(c));
    return out;
}

std::string Erase(std::string_view name) {
    return std::string(name.substr(0, name.empty() ? 0 : name.size() - 1));
}

bool Valid(std::string_view name) {
    return !name.empty() && name.size() <= kMaxLength &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return Accepts(static_cast<unsigned char>(c)); });
}

bool Taken(std::string_view name, const ProfileManager& profiles) {
    return profiles.NameExists(name);
}

bool CanCreate(std::string_view name, const ProfileManager& profiles) {
    return Valid(name) && !Taken(name, profiles);
}

} // namespace profile_names

} // namespace tarbell
