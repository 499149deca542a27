// tarbell-tool profiles: the player profiles on this computer, handled the
// way the game handles them: load the profile folder, do at most one
// operation (create a profile, delete one, select one), save at exit. Prints
// one JSON object with the current position and every profile's fields.

#include "achievements/achievement_collection.h"
#include "commands.h"
#include "kesto/noise/hard/null.h"
#include "kesto/noise/manager.h"
#include "kesto/resource/resource.h"
#include "meta/profile_manager.h"
#include "sound/sound_cues.h"

#include <cstdio>
#include <string>

namespace tarbell::tool {
namespace {

// Ends with its own newline because Fail prints it straight after the error message, so every
// argument error is followed by the usage line.
constexpr const char* kUsage =
    "usage: tarbell-tool profiles [--root DIR] [create NAME | delete INDEX | select INDEX]\n";

// Status 2 marks wrong arguments, which run reports before touching any profile. Status 1 is kept
// for a refused create or a failed write.
int Fail(const std::string& message) {
    std::fprintf(stderr, "tarbell-tool profiles: %s\n%s", message.c_str(), kUsage);
    return 2;
}

std::string Json(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string Json(bool value) {
    return value ? "true" : "false";
}
std::string Json(int value) {
    return std::to_string(value);
}
// Nine significant digits are enough to read any float back exactly; 0.1f, for example, prints as
// 0.100000001.
std::string Json(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// The value must already be JSON text from one of the Json overloads; only the name is quoted
// here.
std::string Field(std::string_view name, const std::string& value) {
    return Json(name) + ":" + value;
}

// Each level becomes a two-element array [locked, bestScore], and each achievement becomes an
// object with name, unlocked and goal. The profile's fields follow in the fixed order of the array
// below.
std::string ProfileJson(const PlayerProfile& p) {
    std::string levels = "[";
    // Once anything follows the opening bracket, size() exceeds 1, so every entry except the first
    // is preceded by a comma.
    for (const LevelProfile& level : p.Levels().Levels())
        levels += (levels.size() > 1 ? ",[" : "[") + Json(level.locked) + "," +
                  Json(level.bestScore) + "]";
    levels += "]";
    std::string achievements = "[";
    const AchievementCollection& rules = p.Achievements();
    for (int i = 0; i < rules.Count(); ++i) {
        const AchievementBase& rule = rules.At(i);
        achievements += std::string(i ? "," : "") + "{" + Field("name", Json(rule.name)) + "," +
                        Field("unlocked", Json(rule.unlocked)) + "," +
                        Field("goal", Json(rule.StateTag())) + "}";
    }
    achievements += "]";
    // The order of this array is the order of the keys in the printed object.
    const std::string fields[] = {
        Field("valid", Json(p.valid)),
        Field("name", Json(p.name)),
        Field("filePath", Json(p.filePath)),
        Field("standardBestTotal", Json(p.standardBestTotal)),
        Field("zenBestTotal", Json(p.zenBestTotal)),
        Field("manaPoints", Json(p.manaPoints)),
        Field("manaDangerHintCount", Json(p.manaDangerHintCount)),
        Field("reserved1", Json(p.reserved1)),
        Field("bombHintCount", Json(p.bombHintCount)),
        Field("reserved2", Json(int(p.reserved2))),
        Field("reserved3", Json(int(p.reserved3))),
        Field("reserved4", Json(int(p.reserved4))),
        Field("reserved5", Json(p.reserved5)),
        Field("zenUnlocked", Json(p.zenUnlocked)),
        Field("gameCompleteShown", Json(p.gameCompleteShown)),
        Field("achievements", achievements),
        Field("soundOn", Json(p.soundOn)),
        Field("musicOn", Json(p.musicOn)),
        Field("musicVolume", Json(p.musicVolume)),
        Field("soundVolume", Json(p.soundVolume)),
        Field("fullscreen", Json(p.fullscreen)),
        Field("cursorOption", Json(p.cursorOption)),
        Field("levels", levels),
    };
    std::string out = "{";
    for (const std::string& field : fields)
        out += (out.size() > 1 ? "," : "") + field;
    return out + "}";
}

// Arguments are checked completely before the profile folder is loaded. A bad argument therefore
// changes nothing on disk.
int run(std::span<char*> args) {
    std::string root, operation, argument;
    // --root may repeat, and the last one wins. Only one operation word is taken, together with
    // its argument; a second one, or one with nothing after it, falls through to Fail.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if (a == "--root" && i + 1 < args.size())
            root = args[++i];
        else if (operation.empty() && (a == "create" || a == "delete" || a == "select") &&
                 i + 1 < args.size()) {
            operation = a;
            argument = args[++i];
        } else
            return Fail("unexpected argument \"" + std::string(a) + "\"");
    }
    // -1 passes this check and is handed unchanged to Delete or Select.
    int index = 0;
    if ((operation == "delete" || operation == "select") &&
        (!parse_number(argument, index) || index < -1))
        return Fail(operation + " wants a profile position (0 for the first), not \"" + argument +
                    "\"");
    if (operation == "create" && !profile_names::Valid(argument))
        return Fail("a profile name is 1 to 8 ASCII letters or digits, not \"" + argument + "\"");

    use_program_folder(root);
    kesto::resource::install_manager_factory(kesto::resource::game_manager);
    // These locals last until run returns, which is after the profile manager is released below.
    kesto::noise::hard::null::Creator silence;
    kesto::noise::Manager::Creator sounds;
    SoundCueService& cues = SoundCueService::Instance();

    // A refused create sets the status to 1, but the profiles are still saved and printed.
    int status = 0;
    ProfileManager& profiles = *ProfileManager::Instance(true);
    profiles.ApplyOptions(cues);
    if (operation == "create") {
        // The name is checked first so that a taken name and a full list give different messages;
        // a negative result from Create means the list holds kMaxProfiles already.
        if (profiles.NameExists(argument)) {
            std::fprintf(stderr, "tarbell-tool profiles: the name \"%s\" is taken\n",
                         argument.c_str());
            status = 1;
        } else if (profiles.Create(argument) < 0) {
            std::fprintf(stderr, "tarbell-tool profiles: there are %d profiles already\n",
                         ProfileManager::kMaxProfiles);
            status = 1;
        }
    } else if (operation == "delete") {
        profiles.Delete(index);
    } else if (operation == "select") {
        profiles.Select(index);
    }
    // Saving happens whatever the outcome of the operation, and also when no operation was given.
    profiles.SaveCurrent(cues);

    // Output shape: {"current":N,"profiles":[{...},...]} followed by a newline.
    std::string out = "{" + Field("current", Json(profiles.CurrentIndex())) + ",\"profiles\":[";
    for (int i = 0; i < profiles.Count(); ++i)
        out += (i ? "," : "") + ProfileJson(profiles.At(i));
    out += "]}\n";
    // The JSON text is complete before this point, so the manager and the cue service can be torn
    // down before anything is written.
    ProfileManager::Instance(false);
    SoundCueService::Shutdown();
    // A short write or a failed flush returns 1, even when the operation itself succeeded.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tarbell-tool profiles: cannot write to standard output\n");
        return 1;
    }
    return status;
}

const Registration registration({
    .name = "profiles",
    .usage = "[--root DIR] [create NAME | delete INDEX | select INDEX]",
    .summary = "load the player profiles as the game does, create, delete or select one, save "
               "them and print them as one JSON object (the current position and every field of "
               "every profile)",
    .run = run,
});

} // namespace
} // namespace tarbell::tool
