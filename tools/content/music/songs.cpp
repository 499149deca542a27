/*
 * Composes the two songs as Song values from chord names and melody text. section builds one
 * Pattern for a run of bars. For each bar, harmony fills the bass, pad and broken-chord channels
 * from a Chord, drums fills the three drum channels, and line parses a melody string into the
 * melody channel. put is where every cell is written, and a later write to a cell replaces an
 * earlier one. song sets the header values and instruments both themes share; each theme then
 * appends its sections and the order to play them in.
 */
#include "songs.h"

#include "instruments.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarbell::music {
namespace {

// Each row is a sixteenth note.
constexpr int steps_per_bar = 16;
// XM's key-off note value.
constexpr int key_off = 97;

// Channels of both songs.
enum Channel { Melody, Arp, BassLine, PadLow, PadHigh, KickDrum, ClapDrum, HatDrum, Channels };

// "C4" is the song's C-4 (middle C with the instruments' relative notes).
int note_number(const std::string& name) {
    // These are semitones above C for each letter, indexed from 'A'. Worked: "C4" is 0 + 4 × 12 +
    // 1 = 49, and "G#4" is 8 + 48 + 1 = 57. The +1 keeps every real note above 0, which write_xm
    // treats as an empty note.
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int semitone = steps[name.at(0) - 'A'];
    std::size_t i = 1;
    if (name.at(i) == '#')
        ++semitone, ++i;
    else if (name.at(i) == 'b')
        --semitone, ++i;
    return std::stoi(name.substr(i)) * 12 + semitone + 1;
}

// Every field of the cell is overwritten. A volume of -1 leaves the volume column empty, while
// 0–64 is stored as 0x10 + volume.
void put(Pattern& p, int row, int channel, int note, int instrument, int volume, int effect = 0,
         int parameter = 0) {
    Cell& c = p.at(row, channel);
    c.note = std::uint8_t(note);
    c.instrument = std::uint8_t(instrument);
    c.volume = std::uint8_t(volume >= 0 ? 0x10 + volume : 0);
    c.effect = std::uint8_t(effect);
    c.parameter = std::uint8_t(parameter);
}

// One bar of a line: 16 tokens, "-" holds, "^" releases, else a note.
void line(Pattern& p, int bar, int channel, const std::string& steps, int instrument, int volume) {
    std::istringstream in(steps);
    std::string token;
    // Fewer than 16 tokens leave the rest of the bar untouched; a 17th token throws.
    for (int step = 0; in >> token; ++step) {
        if (step >= steps_per_bar)
            throw std::runtime_error("bar too long: " + steps);
        const int row = bar * steps_per_bar + step;
        // A hold writes nothing, so the previous note keeps sounding.
        if (token == "-")
            continue;
        if (token == "^")
            put(p, row, channel, key_off, 0, -1);
        else
            put(p, row, channel, note_number(token), instrument, volume);
    }
}

// Intervals are in semitones from the root. Worked for C3: the root is 37, the major third 41 and
// the fifth 44.
struct Chord {
    std::string root; // with octave, e.g. "C3"
    bool minor;
    int third() const { return note_number(root) + (minor ? 3 : 4); }
    int fifth() const { return note_number(root) + 7; }
    int root_note() const { return note_number(root); }
};

// Bass, pads and the broken-chord mallet for one bar of a chord.
void harmony(Pattern& p, int bar, const Chord& c, bool busy_bass, int arp_volume) {
    const int row = bar * steps_per_bar;
    const int r = c.root_note();
    // Roots are given in the bass's octave.
    const int bass = r;
    // The busy bass plays eighths on the root, jumps an octave on steps 6 and 14, and plays louder
    // on each quarter beat.
    if (busy_bass) {
        for (int s = 0; s < steps_per_bar; s += 2)
            put(p, row + s, BassLine, (s == 6 || s == 14) ? bass + 12 : bass, Bass,
                s % 4 == 0 ? 46 : 34);
    } else {
        // Otherwise five notes outline the root, fifth and octave across the bar.
        put(p, row + 0, BassLine, bass, Bass, 48);
        put(p, row + 6, BassLine, bass, Bass, 38);
        put(p, row + 8, BassLine, bass + 7, Bass, 42);
        put(p, row + 12, BassLine, bass + 12, Bass, 36);
        put(p, row + 14, BassLine, bass + 7, Bass, 34);
    }
    // Pads hold the third and fifth an octave up, released before the next bar.
    put(p, row, PadLow, c.third() + 12, Pad, 20);
    put(p, row, PadHigh, c.fifth() + 12, Pad, 16);
    // A key-off on the bar's last row lets the next bar's pad notes start fresh.
    put(p, row + 15, PadLow, key_off, 0, -1);
    put(p, row + 15, PadHigh, key_off, 0, -1);
    // Broken chord in eighths, two octaves up.
    const int tones[4] = {r + 24, c.third() + 24, c.fifth() + 24, c.third() + 24};
    // The eight eighths cycle through root, third, fifth, third; notes on the quarter beats are 6
    // louder.
    for (int s = 0; s < steps_per_bar; s += 2)
        put(p, row + s, Arp, tones[(s / 2) % 4], Mallet, s % 4 == 0 ? arp_volume : arp_volume - 6);
}

void drums(Pattern& p, int bar, bool four_on_floor, bool sixteenth_hats, bool fill) {
    const int row = bar * steps_per_bar;
    const int c5 = note_number("C5");
    // Four-on-the-floor puts a kick on every quarter; otherwise the kicks fall on steps 0, 8 and
    // 10.
    for (int s : four_on_floor ? std::vector<int>{0, 4, 8, 12} : std::vector<int>{0, 8, 10})
        put(p, row + s, KickDrum, c5, Kick, 52);
    put(p, row + 4, ClapDrum, c5, Clap, 34);
    put(p, row + 12, ClapDrum, c5, Clap, 34);
    // The fill adds two softer claps at the end of the bar.
    if (fill) {
        put(p, row + 14, ClapDrum, c5, Clap, 22);
        put(p, row + 15, ClapDrum, c5, Clap, 28);
    }
    // Hats fall every eighth or every sixteenth. Step 2 of each quarter is loudest at 30, odd
    // sixteenths are softest at 14, and the rest get 20.
    for (int s = 0; s < steps_per_bar; s += sixteenth_hats ? 1 : 2)
        put(p, row + s, HatDrum, c5, Hat, s % 4 == 2 ? 30 : s % 2 ? 14 : 20);
}

Pattern section(const std::vector<Chord>& chords, const std::vector<std::string>& melody,
                bool danger) {
    // The pattern has sixteen rows per chord across all channels. melody must hold at least one
    // string per chord.
    Pattern p(steps_per_bar * int(chords.size()), Channels);
    for (int bar = 0; bar < int(chords.size()); ++bar) {
        // danger switches to the busy bass, a softer arp, four-on-the-floor, sixteenth hats and a
        // softer lead.
        harmony(p, bar, chords[std::size_t(bar)], danger, danger ? 22 : 26);
        // Only the section's last bar gets the drum fill.
        drums(p, bar, danger, danger, bar == int(chords.size()) - 1);
        line(p, bar, Melody, melody[std::size_t(bar)], Lead, danger ? 40 : 44);
    }
    return p;
}

Song song(const char* name, int tempo) {
    Song s;
    s.name = name;
    s.channels = Channels;
    // Six ticks per row at the given tempo. Cells refer to instruments by InstrumentNumber,
    // counting from 1 in make_instruments' order.
    s.speed = 6;
    s.tempo = tempo;
    s.instruments = make_instruments();
    return s;
}

} // namespace

Song main_theme() {
    Song s = song("Tarbell main theme", 125);
    // Roots are given in the bass's octave, so the pads and arp above them land higher.
    const Chord C{"C3", false}, Am{"A2", true}, F{"F2", false}, G{"G2", false}, Em{"E2", true};
    s.patterns.push_back(
        section({C, Am, F, G},
                {"E5 - - - G5 - E5 - C5 - - - D5 - E5 -", "C5 - - - A4 - - - C5 - E5 - A5 - G5 -",
                 "F5 - - - A5 - F5 - C5 - - - D5 - F5 -", "E5 - - - D5 - - - B4 - G4 - - - ^ -"},
                false));
    s.patterns.push_back(
        section({C, Am, F, G},
                {"E5 - - - G5 - E5 - C6 - - - B5 - G5 -", "A5 - - - E5 - - - C5 - E5 - A5 - B5 -",
                 "C6 - - - A5 - F5 - G5 - A5 - F5 - D5 -", "D5 - - - - - - - G5 - F5 - E5 - D5 -"},
                false));
    s.patterns.push_back(
        section({F, G, Em, Am},
                {"C5 - - - F5 - - - A5 - - - G5 - F5 -", "D5 - - - G5 - - - B5 - - - A5 - G5 -",
                 "E5 - - - G5 - - - B5 - - - C6 - B5 -", "A5 - - - - - - - E5 - - - ^ - - -"},
                false));
    s.patterns.push_back(
        section({F, G, C, C},
                {"A5 - - - C6 - A5 - F5 - - - G5 - A5 -", "B5 - - - D6 - B5 - G5 - - - A5 - B5 -",
                 "C6 - - - - - - - G5 - E5 - G5 - - -", "C6 - - - - - - - - - - - ^ - - -"},
                false));
    // Pattern indices in playing order: each section once.
    s.order = {0, 1, 2, 3};
    return s;
}

Song danger_theme() {
    Song s = song("Tarbell danger theme", 140);
    const Chord Am{"A2", true}, F{"F2", false}, Dm{"D3", true}, E{"E2", false}, G{"G2", false};
    s.patterns.push_back(
        section({Am, F, Dm, E},
                {"A4 - - - C5 - - - E5 - - - D5 - C5 -", "C5 - - - A4 - - - F4 - - - A4 - C5 -",
                 "D5 - - - F5 - - - A5 - - - G5 - F5 -", "E5 - - - - - - - G#4 - - - B4 - - -"},
                true));
    s.patterns.push_back(
        section({Am, F, G, E},
                {"E5 - - - A5 - - - G5 - E5 - C5 - E5 -", "F5 - - - E5 - - - C5 - - - A4 - - -",
                 "D5 - - - G5 - - - B5 - - - A5 - G5 -", "G#5 - - - - - - - E5 - - - B4 - - -"},
                true));
    // Both danger sections in turn.
    s.order = {0, 1};
    return s;
}

} // namespace tarbell::music
