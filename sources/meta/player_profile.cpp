/*
 * Reads and writes a player profile as a flat byte stream, loads it from its file and saves it.
 * Read takes the fields in exactly the order Write emits them, so the two must change together.
 * Each field is read into its current value, so a stream that ends early leaves the rest at their
 * new-profile values. Level progress is matched to catalogue records by position, and the
 * achievements come last.
 */
#include "meta/player_profile.h"

#include "achievements/achievement_collection.h"
#include "gameplay/balance.h"
#include "kesto/logs/log.h"
#include "kesto/resource/file_output.h"
#include "kesto/resource/filesystem_string.h"
#include "kesto/text.h"
#include "meta/profile_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarbell {

namespace {

// A volume from the file: anything that is not a number in 0..1 would
// reach the mixer, so it is put back in range (not a number: the default).
void ReadVolume(ByteReader& stream, float& volume) {
    // The read starts from the current volume, so a failed read leaves it unchanged. For example,
    // 1.5 becomes 1.0, -0.2 becomes 0.0, and NaN becomes 1.0.
    float value = volume;
    if (!stream.ReadFloat(value))
        return;
    volume = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 1.0f;
}

bool ReadByteField(ByteReader& stream, std::uint8_t& field) {
    return stream.ReadByte(field);
}

std::vector<std::uint8_t> ReadWholeFile(std::FILE* file) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[4096];
    // The loop stops on the first short read (end of file or error). A 5000-byte file reads 4096
    // bytes and then 904; a file of exactly 4096 bytes needs one more read, which returns 0.
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        bytes.insert(bytes.end(), buffer, buffer + got);
        if (got < sizeof buffer)
            break;
    }
    return bytes;
}

} // namespace

PlayerProfile::PlayerProfile(std::string path, LevelManager catalogue,
                             std::unique_ptr<AchievementCollection> rules)
    : filePath(std::move(path)), achievements(std::move(rules)), levels(std::move(catalogue)) {
    // A missing collection is replaced with the bare one, because Achievements(), Read and Write
    // dereference it.
    if (!achievements)
        achievements = AchievementCollection::Bare();
}

PlayerProfile::~PlayerProfile() {
    // ReadFile may have loaded only part of the file, and this still saves it.
    if (saveOnDestroy_)
        Save();
}

bool PlayerProfile::Read(std::span<const std::uint8_t> bytes) {
    ByteReader stream(bytes);
    return Read(stream);
}

bool PlayerProfile::Read(ByteReader& stream) {
    std::string version;
    // The version tag is read and discarded.
    stream.ReadString(version); // any tag is read the same way

    std::string storedName;
    // The name changes only when a string was actually read.
    if (stream.ReadString(storedName)) {
        // A name that would not display (broken UTF-8) keeps the default.
        if (kesto::is_valid_utf8(storedName))
            name = std::move(storedName);
        else
            kesto::logs::log_if_exists(filePath + ": the stored name is not text; kept \"" + name +
                                       "\"\n");
    }
    stream.ReadBool(gameCompleteShown);
    ReadVolume(stream, soundVolume);
    ReadVolume(stream, musicVolume);
    stream.ReadBool(cursorOption);
    stream.ReadBool(soundOn);
    stream.ReadBool(musicOn);
    stream.ReadInt32(standardBestTotal);
    stream.ReadInt32(zenBestTotal);
    stream.ReadInt32(manaPoints);
    stream.ReadInt32(manaDangerHintCount);
    stream.ReadInt32(reserved1);
    stream.ReadInt32(bombHintCount);
    stream.ReadBool(zenUnlocked);
    ReadByteField(stream, reserved2);
    ReadByteField(stream, reserved3);
    ReadByteField(stream, reserved4);
    stream.ReadInt32(reserved5);

    std::int32_t stored = 0;
    // A stored count of zero or less applies no level entries.
    if (stream.ReadInt32(stored) && stored > 0) {
        // Entries apply by position; entries beyond the catalogue (a file
        // from a larger catalogue) are read and dropped so that the fields
        // after them stay in step.
        const std::size_t count = static_cast<std::size_t>(stored);
        std::span<LevelProfile> catalogue = levels.Levels();
        // If the file holds 12 entries and the catalogue has 10, all 10 records are applied and
        // (12 - 10) * 5 = 10 bytes are skipped.
        const std::size_t applied = std::min(count, catalogue.size());
        for (std::size_t i = 0; i < applied; ++i) {
            LevelProfile& level = catalogue[i];
            // The entry is read into locals, so a record whose entry breaks off midway keeps its
            // own values. The records after it keep theirs too.
            bool locked = level.locked;
            std::int32_t best = level.bestScore;
            if (!stream.ReadBool(locked) || !stream.ReadInt32(best))
                break;
            level.locked = locked;
            level.bestScore = best;
        }
        if (count > applied)
            stream.Skip((count - applied) * 5);
    }
    stream.ReadBool(fullscreen);
    achievements->Read(stream);
    // The caller logs this result and uses whatever was read anyway.
    return !stream.Failed();
}

void PlayerProfile::Write(ByteWriter& stream) const {
    stream.WriteString(kVersionTag);
    stream.WriteString(name);
    stream.WriteBool(gameCompleteShown);
    stream.WriteFloat(soundVolume);
    stream.WriteFloat(musicVolume);
    stream.WriteBool(cursorOption);
    stream.WriteBool(soundOn);
    stream.WriteBool(musicOn);
    stream.WriteInt32(standardBestTotal);
    stream.WriteInt32(zenBestTotal);
    stream.WriteInt32(manaPoints);
    stream.WriteInt32(manaDangerHintCount);
    stream.WriteInt32(reserved1);
    stream.WriteInt32(bombHintCount);
    stream.WriteBool(zenUnlocked);
    stream.WriteByte(reserved2);
    stream.WriteByte(reserved3);
    stream.WriteByte(reserved4);
    stream.WriteInt32(reserved5);
    std::span<const LevelProfile> catalogue = levels.Levels();
    // The count comes from the catalogue, so reading the file back over the same catalogue applies
    // every entry.
    stream.WriteInt32(static_cast<std::int32_t>(catalogue.size()));
    for (const LevelProfile& level : catalogue) {
        stream.WriteBool(level.locked);
        stream.WriteInt32(level.bestScore);
    }
    stream.WriteBool(fullscreen);
    achievements->Write(stream);
}

std::vector<std::uint8_t> PlayerProfile::Bytes() const {
    ByteWriter stream;
    Write(stream);
    return stream.Bytes();
}

bool PlayerProfile::ReadFile() {
    kesto::resource::FilePtr file =
        kesto::resource::open_file(kesto::FilesystemString(filePath, false), "rb");
    if (!file)
        return false;
    const std::vector<std::uint8_t> bytes = ReadWholeFile(file.get());
    // A short or damaged file still counts as read.
    if (!Read(bytes))
        kesto::logs::log_if_exists(filePath + ": the profile ends early at byte " +
                                   std::to_string(bytes.size()) +
                                   "; the missing fields keep their new-profile values\n");
    return true;
}

bool PlayerProfile::Save() const {
    std::string error;
    if (kesto::resource::atomic_write(kesto::FilesystemString(filePath, false), Bytes(), &error))
        return true;
    kesto::logs::log_if_exists("The profile was not saved: " + error + "\n");
    return false;
}

bool PlayerProfile::ZenAvailable() const {
    // The price comes from the shared game balance.
    return ZenAvailable(Balance::Instance().zenPrice);
}

void PlayerProfile::RaiseBestTotal(GameMode mode) {
    std::int32_t& best = mode == GameMode::Zen ? zenBestTotal : standardBestTotal;
    // Taking the maximum means a lower current total, for example after a catalogue change, never
    // lowers the stored best.
    best = std::max(best, static_cast<std::int32_t>(levels.ModeTotal(mode)));
}

} // namespace tarbell
