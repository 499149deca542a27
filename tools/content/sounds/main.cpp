// tarbell-gen-sounds: synthesises the game's sound effects as 22050 Hz
// 16-bit mono WAV files into DATA/sounds/.
//
// usage: tarbell-gen-sounds DATA [--list FILE]
// The sounds are soft-edged and tuned to one key (C major), so that effects
// heard together during play agree with each other and with the music.

#include "synth.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tarbell::sounds {
namespace {

// A mallet: a warm base with a quickly fading upper partial.
const std::vector<std::pair<double, double>> mallet{{1, 1}, {2, 0.25}, {3.98, 0.18}, {6.1, 0.05}};
// A glassy bell.
const std::vector<std::pair<double, double>> bell{
    {1, 1}, {2.01, 0.4}, {3.0, 0.2}, {4.23, 0.15}, {5.4, 0.08}};
// A rounded square-ish voice (odd harmonics falling fast).
const std::vector<std::pair<double, double>> reed{{1, 1}, {3, 0.22}, {5, 0.08}, {2, 0.12}};

Buffer button_click() {
    // The buffer is only 10 ms longer than the 0.08 tone; the noise burst is a quarter of that
    // tone's length.
    Buffer b(0.09);
    add(b, Tone{.length = 0.08,
                .f0 = 1500,
                .f1 = 900,
                .amplitude = 0.6,
                .attack = 0.001,
                .decay60 = 0.05,
                .partials = {{1, 1}, {2, 0.15}}});
    add(b, Noise{.length = 0.02,
                 .c0 = 3500,
                 .q = 1.2,
                 .amplitude = 0.25,
                 .attack = 0.0005,
                 .decay60 = 0.015});
    // Each effect ends with finish as its last call, after any soften or reverb, so it acts on the
    // whole mix.
    soften(b, 6000);
    finish(b, -8, 0.5, 8);
    return b;
}

Buffer achievement_unlock() {
    Buffer b(1.6);
    // Five bell notes of a C major arpeggio enter 70 ms apart; the last starts at 0.28 and rings
    // 1.3, ending at 1.58, inside the 1.6 buffer.
    const char* notes[] = {"G5", "C6", "E6", "G6", "C7"};
    for (int i = 0; i < 5; ++i)
        add(b, Tone{.start = 0.07 * i,
                    .length = 1.3,
                    .f0 = note(notes[i]),
                    .amplitude = 0.3,
                    .attack = 0.003,
                    .decay60 = 0.9,
                    .partials = bell,
                    .partial_damping = 2.5});
    // A warm chord under the sparkle.
    for (const char* n : {"C5", "E5", "G5"})
        add(b, Tone{.start = 0.28,
                    .length = 1.2,
                    .f0 = note(n),
                    .amplitude = 0.16,
                    .attack = 0.04,
                    .decay60 = 1.1,
                    .partials = mallet,
                    .vibrato_hz = 5,
                    .vibrato_cents = 6});
    // The warm chord starts at 0.28, together with the last bell, so it sounds under that top
    // note.
    reverb(b, 0.3, 0.7);
    finish(b, -3, 1.5, 80);
    return b;
}

Buffer bubble_pop() {
    Buffer b(0.2);
    // A second, quieter tone joins 50 ms in; it ends at 0.17, inside the 0.2 buffer.
    add(b, Tone{.length = 0.1,
                .f0 = 500,
                .f1 = 1500,
                .amplitude = 0.7,
                .attack = 0.003,
                .decay60 = 0.09,
                .partials = {{1, 1}, {2, 0.1}}});
    add(b, Tone{.start = 0.05,
                .length = 0.12,
                .f0 = 900,
                .f1 = 1900,
                .amplitude = 0.3,
                .attack = 0.003,
                .decay60 = 0.1});
    reverb(b, 0.12);
    finish(b, -6, 1, 20);
    return b;
}

Buffer group_removed() {
    Buffer b(0.4);
    add(b, Tone{.length = 0.35,
                .f0 = note("G5"),
                .amplitude = 0.5,
                .attack = 0.002,
                .decay60 = 0.3,
                .partials = mallet,
                .partial_damping = 3});
    // The C6 strike comes 45 ms after the G5 one and is quieter, and ends at 0.375, inside the 0.4
    // buffer.
    add(b, Tone{.start = 0.045,
                .length = 0.33,
                .f0 = note("C6"),
                .amplitude = 0.35,
                .attack = 0.002,
                .decay60 = 0.28,
                .partials = mallet,
                .partial_damping = 3});
    add(b, Noise{.length = 0.12,
                 .c0 = 1200,
                 .c1 = 4000,
                 .q = 0.8,
                 .amplitude = 0.12,
                 .attack = 0.01,
                 .decay60 = 0.1});
    reverb(b, 0.15);
    finish(b, -7, 1, 40);
    return b;
}

Buffer ice_meltdown() {
    Buffer b(0.9);
    // Each row is a start time and an f0; the six starts spread over 0.22 s, so the last sparkle
    // ends at 0.82, inside the 0.9 buffer.
    const double sparkles[][2] = {{0, 2637},    {0.03, 3520}, {0.07, 2960},
                                  {0.11, 4186}, {0.16, 3136}, {0.22, 3951}};
    for (const auto& s : sparkles)
        add(b, Tone{.start = s[0],
                    .length = 0.6,
                    .f0 = s[1],
                    .amplitude = 0.22,
                    .attack = 0.001,
                    .decay60 = 0.35,
                    .partials = bell,
                    .partial_damping = 2});
    // The two noise layers use different seeds, 7 and 9.
    add(b, Noise{.length = 0.35,
                 .c0 = 3800,
                 .q = 0.8,
                 .amplitude = 0.18,
                 .attack = 0.003,
                 .decay60 = 0.25,
                 .seed = 7});
    add(b, Noise{.start = 0.1,
                 .length = 0.6,
                 .c0 = 900,
                 .c1 = 400,
                 .q = 2,
                 .amplitude = 0.15,
                 .attack = 0.05,
                 .decay60 = 0.5,
                 .seed = 9}); // trickling water
    soften(b, 4500);
    reverb(b, 0.25);
    finish(b, -6, 1.5, 60);
    return b;
}

Buffer level_complete() {
    Buffer b(2.6);
    // The run's four notes enter 0.13 s apart, so the last starts at 0.39 and still sounds when
    // the chord enters at 0.55.
    const char* run[] = {"C5", "E5", "G5", "C6"};
    for (int i = 0; i < 4; ++i)
        add(b, Tone{.start = 0.13 * i,
                    .length = 0.4,
                    .f0 = note(run[i]),
                    .amplitude = 0.35,
                    .attack = 0.005,
                    .decay60 = 0.5,
                    .partials = reed});
    // The chord runs from 0.55 to 2.45, the latest sound in the 2.6 buffer.
    for (const char* n : {"C5", "E5", "G5", "C6", "E6"})
        add(b, Tone{.start = 0.55,
                    .length = 1.9,
                    .f0 = note(n),
                    .amplitude = 0.18,
                    .attack = 0.01,
                    .decay60 = 1.8,
                    .partials = reed,
                    .vibrato_hz = 5.5,
                    .vibrato_cents = 8,
                    .partial_damping = 1.5});
    // The same run again at four times each value, two octaves up, staggered by 60 ms from 0.55.
    for (int i = 0; i < 4; ++i)
        add(b, Tone{.start = 0.55 + 0.06 * i,
                    .length = 1.2,
                    .f0 = note(run[i]) * 4,
                    .amplitude = 0.08,
                    .attack = 0.002,
                    .decay60 = 0.8,
                    .partials = bell,
                    .partial_damping = 2});
    // A low C under the chord, entering with it.
    add(b, Tone{.start = 0.55,
                .length = 1.2,
                .f0 = note("C3"),
                .amplitude = 0.35,
                .attack = 0.01,
                .decay60 = 1.2,
                .partials = {{1, 1}, {2, 0.3}}});
    soften(b, 6500);
    reverb(b, 0.25, 0.8);
    finish(b, -3, 1.5, 150);
    return b;
}

Buffer level_lost() {
    Buffer b(2.0);
    // Three notes a semitone apart going down, each 0.3 s after the last; the third ends at 0.95,
    // overlapping the last note that enters at 0.9.
    const char* fall[] = {"G4", "F#4", "F4"};
    for (int i = 0; i < 3; ++i)
        add(b, Tone{.start = 0.3 * i,
                    .length = 0.35,
                    .f0 = note(fall[i]),
                    .amplitude = 0.4,
                    .attack = 0.01,
                    .decay60 = 0.6,
                    .partials = reed,
                    .partial_damping = 1.5});
    // The last note runs from 0.9 to 1.9, within the 2.0 buffer, with a much wider vibrato than
    // the other effects' tones except monster_died's.
    add(b, Tone{.start = 0.9,
                .length = 1.0,
                .f0 = note("E4"),
                .f1 = note("C4"),
                .amplitude = 0.4,
                .attack = 0.01,
                .decay60 = 1.2,
                .partials = reed,
                .vibrato_hz = 5,
                .vibrato_cents = 25,
                .partial_damping = 1.5});
    add(b, Tone{.start = 0.9,
                .length = 1.0,
                .f0 = note("C3"),
                .amplitude = 0.3,
                .attack = 0.02,
                .decay60 = 1.2,
                .partials = {{1, 1}, {2, 0.2}}});
    soften(b, 4000);
    reverb(b, 0.2);
    finish(b, -4, 1.5, 150);
    return b;
}

Buffer lightning_strike() {
    Buffer b(1.2);
    // A bright but rounded zap, not a hiss: noise kept below 4 kHz.
    add(b, Noise{.length = 0.25,
                 .c0 = 3500,
                 .c1 = 1200,
                 .q = 0.9,
                 .amplitude = 0.5,
                 .attack = 0.004,
                 .decay60 = 0.2,
                 .seed = 3});
    // After this tone come six crackles starting at 0.04i + 0.02(i % 2), that is 0, 0.06, 0.08,
    // 0.14, 0.16 and 0.22, with c0 rising in 250 steps from 2200. Their seed is cast because brace
    // initialisation rejects narrowing an int expression into std::uint32_t. The thunder layer
    // ends at 1.15, inside the 1.2 buffer.
    add(b, Tone{.length = 0.35,
                .f0 = 1800,
                .f1 = 120,
                .amplitude = 0.35,
                .attack = 0.003,
                .decay60 = 0.3,
                .partials = {{1, 1}, {1.5, 0.4}, {2.5, 0.15}}});
    // Crackles: short bursts.
    for (int i = 0; i < 6; ++i)
        add(b, Noise{.start = 0.04 * i + 0.02 * (i % 2),
                     .length = 0.03,
                     .c0 = 2200.0 + 250 * i,
                     .q = 1.5,
                     .amplitude = 0.3,
                     .attack = 0.002,
                     .decay60 = 0.02,
                     .seed = std::uint32_t(20 + i)});
    // Rolling thunder underneath.
    add(b, Noise{.start = 0.05,
                 .length = 1.1,
                 .c0 = 160,
                 .c1 = 60,
                 .q = 0.7,
                 .amplitude = 1.2,
                 .attack = 0.06,
                 .decay60 = 1.0,
                 .seed = 5});
    // The two soften calls run in this order, the 3000 one first, on the full mix of zap, crackles
    // and thunder.
    soften(b, 3000);
    soften(b, 5000);
    reverb(b, 0.25, 0.8);
    finish(b, -3, 1.5, 100);
    return b;
}

Buffer monster_collected() {
    Buffer b(0.9);
    add(b, Tone{.length = 0.3,
                .f0 = note("G5"),
                .amplitude = 0.4,
                .attack = 0.003,
                .decay60 = 0.4,
                .partials = mallet,
                .partial_damping = 2});
    // The D6 and G6 layers both enter at 0.09 and end at 0.79, inside the 0.9 buffer.
    add(b, Tone{.start = 0.09,
                .length = 0.7,
                .f0 = note("D6"),
                .amplitude = 0.4,
                .attack = 0.003,
                .decay60 = 0.6,
                .partials = mallet,
                .partial_damping = 2});
    add(b, Tone{.start = 0.09,
                .length = 0.7,
                .f0 = note("G6"),
                .amplitude = 0.15,
                .attack = 0.003,
                .decay60 = 0.5,
                .partials = bell,
                .partial_damping = 2});
    add(b, Tone{.length = 0.25,
                .f0 = 200,
                .f1 = 400,
                .amplitude = 0.3,
                .attack = 0.005,
                .decay60 = 0.2}); // a soft "boing" under the chime
    reverb(b, 0.2);
    finish(b, -4, 1, 60);
    return b;
}

Buffer monster_evolved() {
    Buffer b(1.2);
    // Seven notes of a C major arpeggio climbing three octaves, 50 ms apart; the last enters at
    // 0.3 and ends at 1.0.
    const char* up[] = {"C5", "E5", "G5", "C6", "E6", "G6", "C7"};
    for (int i = 0; i < 7; ++i)
        add(b, Tone{.start = 0.05 * i,
                    .length = 0.7,
                    .f0 = note(up[i]),
                    .amplitude = 0.22,
                    .attack = 0.002,
                    .decay60 = 0.5,
                    .partials = bell,
                    .partial_damping = 2});
    add(b, Tone{.length = 0.6,
                .f0 = 250,
                .f1 = 1000,
                .amplitude = 0.25,
                .attack = 0.05,
                .decay60 = 0.8,
                .partials = {{1, 1}, {2, 0.3}, {3, 0.1}},
                .vibrato_hz = 9,
                .vibrato_cents = 30});
    add(b, Noise{.length = 0.6,
                 .c0 = 1500,
                 .c1 = 7000,
                 .q = 3,
                 .amplitude = 0.08,
                 .attack = 0.2,
                 .decay60 = 0.5,
                 .seed = 11});
    reverb(b, 0.3, 0.7);
    finish(b, -4, 1.5, 100);
    return b;
}

Buffer monster_died() {
    Buffer b(0.8);
    // A tone with the widest vibrato of all the effects, 40 cents, under a short, quieter noise
    // layer.
    add(b, Tone{.length = 0.6,
                .f0 = 620,
                .f1 = 190,
                .amplitude = 0.5,
                .attack = 0.01,
                .decay60 = 0.7,
                .partials = {{1, 1}, {2, 0.3}, {3, 0.1}},
                .vibrato_hz = 7,
                .vibrato_cents = 40});
    add(b, Noise{.start = 0.02,
                 .length = 0.25,
                 .c0 = 800,
                 .c1 = 300,
                 .q = 1.5,
                 .amplitude = 0.1,
                 .attack = 0.02,
                 .decay60 = 0.2,
                 .seed = 13});
    soften(b, 5000);
    reverb(b, 0.15);
    finish(b, -6, 1.5, 60);
    return b;
}

Buffer power_up() {
    Buffer b(1.0);
    // The three chime notes below enter at 0.3, 0.37 and 0.44, before this 0.45-long tone has
    // ended.
    add(b, Tone{.length = 0.45,
                .f0 = 260,
                .f1 = 1040,
                .amplitude = 0.35,
                .attack = 0.01,
                .decay60 = 0.6,
                .partials = reed,
                .vibrato_hz = 12,
                .vibrato_cents = 20});
    const char* chime[] = {"E6", "G6", "C7"};
    for (int i = 0; i < 3; ++i)
        add(b, Tone{.start = 0.3 + 0.07 * i,
                    .length = 0.6,
                    .f0 = note(chime[i]),
                    .amplitude = 0.2,
                    .attack = 0.002,
                    .decay60 = 0.5,
                    .partials = bell,
                    .partial_damping = 2});
    soften(b, 7000);
    reverb(b, 0.2);
    finish(b, -4, 1.5, 80);
    return b;
}

Buffer remove_failed() {
    Buffer b(0.35);
    // Two low notes, E3 then C3 entering at 0.11 just before the first ends at 0.12; the second
    // ends at 0.33, inside the 0.35 buffer.
    add(b, Tone{.length = 0.12,
                .f0 = note("E3"),
                .amplitude = 0.5,
                .attack = 0.004,
                .decay60 = 0.2,
                .partials = reed});
    add(b, Tone{.start = 0.11,
                .length = 0.22,
                .f0 = note("C3"),
                .amplitude = 0.5,
                .attack = 0.004,
                .decay60 = 0.25,
                .partials = reed});
    soften(b, 2500);
    finish(b, -10, 1.5, 30);
    return b;
}

// Pairs a name with the function that builds its sound; the name becomes the file name with ".wav"
// added.
struct Effect {
    const char* name;
    Buffer (*make)();
};
// Table order is the order the files are written and listed; every name here must be unique, or a
// later entry would overwrite the earlier file.
const Effect effects[] = {
    {"button_click", button_click},
    {"achievement_unlock", achievement_unlock},
    {"bubble_pop", bubble_pop},
    {"group_removed", group_removed},
    {"ice_meltdown", ice_meltdown},
    {"level_complete", level_complete},
    {"level_lost", level_lost},
    {"lightning_strike", lightning_strike},
    {"monster_collected", monster_collected},
    {"monster_evolved", monster_evolved},
    {"monster_died", monster_died},
    {"power_up", power_up},
    {"remove_failed", remove_failed},
};

} // namespace
} // namespace tarbell::sounds

int main(int argc, char** argv) {
    using namespace tarbell::sounds;
    // Only two shapes are accepted: the data folder alone, or the data folder followed by "--list"
    // and a file. Any other count, including three arguments, prints the usage and returns 2.
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--list")) {
        std::fprintf(stderr, "usage: tarbell-gen-sounds DATA [--list FILE]\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "sounds";
    // Creates DATA/sounds and any missing parents; a folder that already exists is not an error.
    std::filesystem::create_directories(folder);
    std::string listing;
    for (const Effect& e : effects) {
        const std::string path = (folder / (std::string(e.name) + ".wav")).string();
        // Each sound is built only when it is written. The first failed write stops the run with
        // 1, leaving the files already written in place and no list written.
        if (!write_wav(path, e.make())) {
            std::fprintf(stderr, "tarbell-gen-sounds: cannot write %s\n", path.c_str());
            return 1;
        }
        // The list holds each written file's full path, one per line.
        listing += path + "\n";
    }
    // The list is written only after every sound was written, and replaces any existing file at
    // that path; failing to open or write it returns 1.
    if (argc == 4) {
        std::ofstream list(argv[3]);
        list << listing;
        if (!list)
            return 1;
    }
    return 0;
}
