// The module player: rows, ticks and the pattern effects.
//
// Effects carried out (letter and number of the pattern column):
//   0xy arpeggio, 1xx/2xx portamento (one memory for both), 3xx tone
//   portamento, 4xy vibrato, 5xy/6xy tone portamento or vibrato with volume
//   slide, 7xy tremolo, 8xx panning, 9xx sample offset, Axy volume slide
//   (its memory shared with 5xy and 6xy), Bxx position jump, Cxx volume,
//   Dxy pattern break, E1y/E2y fine portamento, E4y/E7y waveforms, E5y
//   finetune, E9y retrigger, EAy/EBy fine volume slides, ECy note cut, EDy
//   note delay, EEy pattern delay, Fxx speed or tempo, Gxx global volume,
//   Hxy global volume slide, Kxx key off, Lxx envelope position, Pxy
//   panning slide, Rxy multi retrigger, Txy tremor.
// Everything else (E3y, E6y, E8y, X...) is ignored, and of the volume column
// only the set-volume values 0x10..0x50.
//
// Periods: linear 7744 − 64 × (note + relative note) − finetune ÷ 2, played
// at 8363 × 2^((4608 − period) ÷ 768) Hz; Amiga periods are 1712 at C-4 and
// halve each octave up, played at 8363 × 1712 ÷ period Hz.

#include "kesto/noise/xm.h"

#include <algorithm>
#include <cmath>

namespace kesto::noise::xm {
namespace {

// 0 to F match the hex digit of the effect column. Lettered effects continue in base 36, so G is
// 16, K 20, L 21, P 25, R 27 and T 29.
enum Effect : int {
    Arpeggio = 0x0,
    PortaUp = 0x1,
    PortaDown = 0x2,
    TonePorta = 0x3,
    Vibrato = 0x4,
    TonePortaSlide = 0x5,
    VibratoSlide = 0x6,
    Tremolo = 0x7,
    SetPanning = 0x8,
    SampleOffset = 0x9,
    VolumeSlide = 0xA,
    PositionJump = 0xB,
    SetVolume = 0xC,
    PatternBreak = 0xD,
    Extended = 0xE,
    SetSpeed = 0xF,
    GlobalVolume = 16,      // G
    GlobalVolumeSlide = 17, // H
    KeyOff = 20,            // K
    EnvelopePosition = 21,  // L
    PanningSlide = 25,      // P
    MultiRetrig = 27,       // R
    Tremor = 29,            // T
};

// Half a sine period over 32 steps, peaking at 255 at index 16; waveform negates it for the second
// half.
constexpr int sine_table[32] = {0,   24,  49,  74,  97,  120, 141, 161, 180, 197, 212,
                                224, 235, 244, 250, 253, 255, 253, 250, 244, 235, 224,
                                212, 197, 180, 161, 141, 120, 97,  74,  49,  24};

// Returns −255..255 over a 64-step period. The position is taken modulo 64, so callers can let
// their counters grow without bound.
int waveform(int wave, int position) {
    position &= 63;
    switch (wave & 3) {
    case 1: // ramp down
        // Falls from 255 at position 0 to −249 at position 63.
        return 255 - position * 8;
    case 2:
    case 3: // square (the random wave plays as a square: repeatable output)
        return position < 32 ? 255 : -255;
    default:
        // Position 48 gives −sine_table[16], that is −255.
        return position < 32 ? sine_table[position] : -sine_table[position - 32];
    }
}

constexpr int min_period = 1, max_period = 32000;

// Interpolates linearly between points. Ticks before the first point give the first value, and
// ticks past the last give the last value. The caller must ensure count ≥ 1; the loader's on flag
// requires it. With points (0, 64) and (10, 0), tick 5 gives 64 + (0 − 64) × 5 / 10 = 32.
int envelope_value(const Envelope& e, int tick) {
    if (e.count == 1 || tick <= e.points[0].tick)
        return e.points[0].value;
    for (int i = 0; i + 1 < e.count; ++i) {
        const auto& a = e.points[std::size_t(i)];
        const auto& b = e.points[std::size_t(i) + 1];
        if (tick < b.tick) {
            // Points whose ticks do not increase give the later value, avoiding a division by
            // zero.
            if (b.tick <= a.tick)
                return b.value;
            return a.value + (b.value - a.value) * (tick - a.tick) / (b.tick - a.tick);
        }
    }
    return e.points[std::size_t(e.count) - 1].value;
}

// Called once per tick after envelope_value has read the current tick. The tick holds at the
// sustain point while the key is down. Otherwise it advances, and on reaching the loop end it
// jumps back to the loop start. The jump is skipped when the loop end is the held sustain point
// and the tick is already past it, for instance after Lxx sets a tick beyond it.
void envelope_advance(const Envelope& e, int& tick, bool key_on) {
    if (e.sustain_on && key_on && tick == e.points[std::size_t(e.sustain)].tick)
        return;
    ++tick;
    if (e.loop_on && tick >= e.points[std::size_t(e.loop_end)].tick &&
        !(e.sustain_on && key_on && e.loop_end == e.sustain &&
          tick > e.points[std::size_t(e.sustain)].tick))
        tick = e.points[std::size_t(e.loop_start)].tick;
    // Caps the tick at the largest value a point tick can hold.
    tick = std::min(tick, 0xffff);
}

// One playing sample: position, direction and step.
struct Voice {
    const Sample* sample = nullptr;
    // The upper 32 bits are the frame index and the lower 32 bits the fraction; 1.5 frames is
    // 0x1_8000_0000.
    std::int64_t position = 0; // 32.32
    bool backwards = false;
    // Frames per output frame in the same format; a 22050 Hz note at 44100 Hz output gives
    // 0x8000_0000.
    std::uint64_t step = 0;
    float left = 0, right = 0; // current gains

    // The next interpolated value; false once a one-shot sample has ended.
    bool next(float& value) {
        const Sample& s = *sample;
        const std::int64_t one = std::int64_t(1) << 32;
        if (s.loop == LoopType::Forward) {
            const std::int64_t start = std::int64_t(s.loop_start) << 32;
            const std::int64_t end = start + (std::int64_t(s.loop_length) << 32);
            if (position >= end)
                position = start + (position - start) % (end - start);
        } else if (s.loop == LoopType::PingPong) {
            const std::int64_t start = std::int64_t(s.loop_start) << 32;
            const std::int64_t end = std::int64_t(s.loop_start + s.loop_length) << 32;
            // Each reflection mirrors the overshoot around the end it crossed: end + 3 units
            // becomes end − 4, since 2 × end − position − 1 is used. At most 4 reflections happen
            // per call, and the clamps keep the result inside the loop.
            for (int guard = 0; guard < 4; ++guard) {
                if (!backwards && position >= end) {
                    backwards = true;
                    position = std::max(start, 2 * end - position - 1);
                } else if (backwards && position < start) {
                    backwards = false;
                    position = std::min(end - 1, 2 * start - position);
                } else {
                    break;
                }
            }
        } else if (position >= std::int64_t(s.length) << 32) {
            return false;
        }
        const std::size_t i = std::size_t(position >> 32);
        const float t = float(position & (one - 1)) * (1.0f / 4294967296.0f);
        const float a = s.data[i], b = s.data[i + 1];
        value = a + (b - a) * t;
        if (backwards)
            position -= std::int64_t(step);
        else
            position += std::int64_t(step);
        return true;
    }
};

// Moves a gain by at most 1/64 per frame, so a change from 0 to 1 spreads over 64 frames instead
// of jumping.
float approach(float value, float target) {
    constexpr float ramp = 1.0f / 64.0f;
    return value < target ? std::min(value + ramp, target) : std::max(value - ramp, target);
}

} // namespace

// Per-channel state. It holds the current row's cell and effect, effect memories that outlast rows
// for the zero-parameter forms, the values computed by update_final, and two voices: the current
// note and the ghost of the note it replaced, which mix fades out.
struct Player::Channel {
    const Instrument* instrument = nullptr;
    const Sample* sample = nullptr;
    int note = 0;
    // period is the base period, target_period the tone-portamento goal, and final_period the
    // result after vibrato, arpeggio and clamping.
    int period = 0, target_period = 0, final_period = 0;
    int volume = 0, final_volume = 0;
    int panning = 128, final_panning = 128;
    int finetune = 0;
    bool key_on = false, active = false;
    // 65536 is full level; after key off it drops by the instrument's fadeout on each tick while
    // the volume envelope is on.
    int fadeout = 65536;
    int volume_envelope_tick = 0, panning_envelope_tick = 0;
    double frequency = 0;

    Cell cell;
    int effect = 0, parameter = 0;
    int porta_memory = 0, tone_porta_speed = 0, volume_slide_memory = 0;
    int pan_slide_memory = 0, retrig_volume = 0, retrig_interval = 0, retrig_count = 0;
    int tremor_memory = 0, tremor_count = 0;
    bool tremor_on = true;
    int vibrato_speed = 0, vibrato_depth = 0, vibrato_position = 0, vibrato_wave = 0;
    bool vibrato_retrig = true;
    int tremolo_speed = 0, tremolo_depth = 0, tremolo_position = 0, tremolo_wave = 0;
    bool tremolo_retrig = true;
    int vibrato_offset = 0, tremolo_offset = 0, arpeggio = 0;
    int auto_vibrato_position = 0, auto_vibrato_ticks = 0;
    // −1 means no pending cut or key off on this row.
    int note_delay = 0, cut_tick = -1, key_off_tick = -1;

    Voice voice, ghost;
    float target_left = 0, target_right = 0;
};

Player::Player(const Module& module, int rate)
    : module_(module), rate_(rate), speed_(module.speed), tempo_(module.tempo) {
    restart();
}

// visited_ has 256 slots per order position, one per possible row, indexed order × 256 + row;
// next_row uses it to detect that the song has looped.
void Player::restart() {
    channels_.assign(std::size_t(module_.channels), Channel{});
    for (Channel& c : channels_)
        c.voice.left = c.voice.right = 0;
    speed_ = module_.speed;
    tempo_ = module_.tempo;
    global_volume_ = 128;
    order_ = row_ = tick_ = 0;
    pattern_delay_left_ = 0;
    repeated_row_ = false;
    jump_order_ = break_row_ = -1;
    global_slide_memory_ = 0;
    ended_ = false;
    visited_.assign(std::size_t(module_.song_length) * 256, 0);
    tick_frames_left_ = 0;
}

// Note 49 with no relative note or finetune gives 7744 − 3136 = 4608, which plays at 8363 Hz.
int Player::linear_period(int note, int relative_note, int finetune) {
    return 7744 - 64 * (note + relative_note) - finetune / 2;
}

int Player::amiga_period(int note, int relative_note, int finetune) {
    // 1712 at C-4 (note 49), an octave halving it; finetune in 128ths of a semitone.
    const double semitones = note + relative_note - 49 + finetune / 128.0;
    // Note 61 is 12 semitones up and gives 1712 × 2^−1 = 856.
    return int(std::lround(1712.0 * std::pow(2.0, -semitones / 12.0)));
}

double Player::linear_frequency(int period) {
    // 4608 gives 8363 Hz; each 768 fewer doubles it, so 3840 gives 16726 Hz.
    return 8363.0 * std::pow(2.0, (4608 - period) / 768.0);
}

double Player::amiga_frequency(int period) {
    return period > 0 ? 8363.0 * 1712.0 / period : 0;
}

Player::~Player() = default;

double Player::frames_per_tick() const {
    // At 44100 Hz and tempo 125, a tick is 882 frames; the fraction is kept by render.
    return rate_ * 2.5 / tempo_;
}

Player::ChannelView Player::channel(int index) const {
    // at() throws std::out_of_range for a bad index.
    const Channel& c = channels_.at(std::size_t(index));
    return {c.note,
            c.period,
            c.final_period,
            c.volume,
            c.final_volume,
            c.panning,
            c.final_panning,
            c.key_on,
            c.active,
            c.frequency,
            std::uint64_t(c.voice.position)};
}

void Player::start_row() {
    // Marks the row as played before its effects can change order_ or row_ through jump_order_ and
    // break_row_.
    visited_[std::size_t(order_) * 256 + std::size_t(row_)] = 1;
    const Pattern& pattern = module_.patterns[module_.order[std::size_t(order_)]];
    // Points at the row's first cell; the cells of the following channels come next.
    const Cell* cells = pattern.cells.data() + std::size_t(row_) * std::size_t(module_.channels);
    for (std::size_t i = 0; i < channels_.size(); ++i)
        channel_row(channels_[i], cells[i]);
}

// Bxx and Dxx take precedence: Bxx alone goes to row 0 of its target, Dxx alone to its row in the
// next order position, and both together to the given row of the Bxx target. Otherwise the row
// advances, and past the pattern's last row the next order position starts at row 0; for a 64-row
// pattern, row 63 of order 2 is followed by row 0 of order 3.
void Player::next_row() {
    int order = order_, row;
    if (jump_order_ >= 0 || break_row_ >= 0) {
        order = jump_order_ >= 0 ? jump_order_ : order_ + 1;
        row = break_row_ >= 0 ? break_row_ : 0;
    } else {
        row = row_ + 1;
        if (row >= module_.patterns[module_.order[std::size_t(order_)]].rows) {
            row = 0;
            ++order;
        }
    }
    jump_order_ = break_row_ = -1;
    bool wrapped = false;
    if (order >= module_.song_length) {
        order = module_.restart_position;
        // Running off the end of the order list counts as a loop even if the restart row was never
        // visited.
        wrapped = true;
    }
    // A break row beyond the target pattern's length falls back to row 0.
    if (row >= module_.patterns[module_.order[std::size_t(order)]].rows)
        row = 0;
    if (wrapped || visited_[std::size_t(order) * 256 + std::size_t(row)]) {
        // The song has come round: it ends here, or plays on from the target.
        ended_ = true;
        // Clearing the marks lets the song play on from the target and be detected again on its
        // next round.
        std::fill(visited_.begin(), visited_.end(), 0);
    }
    order_ = order;
    row_ = row;
}

// Tick 0 of a new row reads the row; other ticks, and every tick of a row repeated by EEy, run the
// per-tick effects. After speed_ ticks, the row either repeats for a pending pattern delay or
// advances.
void Player::tick() {
    if (tick_ == 0 && !repeated_row_) {
        start_row();
    } else {
        for (Channel& c : channels_)
            channel_tick(c);
    }
    for (Channel& c : channels_)
        update_final(c);
    if (++tick_ >= speed_) {
        tick_ = 0;
        if (pattern_delay_left_ > 0) {
            --pattern_delay_left_;
            repeated_row_ = true;
        } else {
            repeated_row_ = false;
            next_row();
        }
    }
}

// Applies a cell's note, instrument and volume columns. Tone portamento to a new note only sets
// the target period. A note whose sample is missing or empty stops the channel.
void Player::trigger(Channel& c, const Cell& cell) {
    const bool porta = c.effect == TonePorta || c.effect == TonePortaSlide;
    if (cell.instrument) {
        // Instrument numbers start at 1; a number past the list leaves no instrument, so later
        // notes are ignored until a valid one appears.
        c.instrument = cell.instrument <= module_.instruments.size()
                           ? &module_.instruments[cell.instrument - 1u]
                           : nullptr;
    }
    auto key_off = [&] {
        c.key_on = false;
        // Without a volume envelope, key off silences at once; with one, the sound releases
        // through the envelope and the fadeout.
        if (!c.instrument || !c.instrument->volume_envelope.on)
            c.volume = 0;
    };
    if (cell.note == 97) {
        key_off();
    } else if (cell.note >= 1 && cell.note <= 96 && c.instrument) {
        const Instrument& ins = *c.instrument;
        const Sample* sample =
            ins.samples.empty() ? nullptr : &ins.samples[ins.sample_for_note[cell.note - 1u]];
        // The sliding note keeps the sample and finetune already playing.
        if (porta && c.active && c.sample) {
            c.target_period = module_.linear_frequencies
                                  ? linear_period(cell.note, c.sample->relative_note, c.finetune)
                                  : amiga_period(cell.note, c.sample->relative_note, c.finetune);
        } else if (sample && sample->length > 0) {
            c.note = cell.note;
            c.sample = sample;
            c.finetune = sample->finetune;
            // E5y on the same row sets the finetune before the period is computed; E5C gives (12 −
            // 8) × 16 = 64.
            if (c.effect == Extended && (c.parameter >> 4) == 5)
                c.finetune = ((c.parameter & 15) - 8) * 16;
            c.period = module_.linear_frequencies
                           ? linear_period(c.note, sample->relative_note, c.finetune)
                           : amiga_period(c.note, sample->relative_note, c.finetune);
            c.target_period = c.period;
            // The note that was sounding fades out over a few milliseconds.
            if (c.active)
                c.ghost = c.voice;
            c.voice.sample = sample;
            c.voice.position = 0;
            c.voice.backwards = false;
            // 9xx starts xx × 256 frames in, unless that is past the end; 910 on a 2000-frame
            // sample asks for 4096 and starts at 0.
            if (c.effect == SampleOffset && c.parameter > 0 &&
                std::uint32_t(c.parameter) * 256 < sample->length)
                c.voice.position = std::int64_t(c.parameter) * 256 << 32;
            c.active = true;
            c.key_on = true;
            c.fadeout = 65536;
            c.volume_envelope_tick = c.panning_envelope_tick = 0;
            c.auto_vibrato_position = c.auto_vibrato_ticks = 0;
            if (c.vibrato_retrig)
                c.vibrato_position = 0;
            if (c.tremolo_retrig)
                c.tremolo_position = 0;
            c.retrig_count = 0;
            c.tremor_count = 0;
        } else {
            c.active = false;
        }
    }
    // An instrument number resets volume, panning and envelopes from the current sample even
    // without a note, or with tone portamento.
    if (cell.instrument && c.sample && cell.note != 97) {
        c.volume = c.sample->volume;
        c.panning = c.sample->panning;
        c.key_on = true;
        c.fadeout = 65536;
        c.volume_envelope_tick = c.panning_envelope_tick = 0;
    }
    // Volume column values 0x10..0x50 set the volume to 0..64.
    if (cell.volume >= 0x10 && cell.volume <= 0x50)
        c.volume = cell.volume - 0x10;
}

// Clears the previous row's per-row offsets and pending ticks, then triggers now unless EDy delays
// the note to a later tick. Parameters of the effects with memory are stored only when they are
// nonzero, so a 0 parameter reuses the last value.
void Player::channel_row(Channel& c, const Cell& cell) {
    c.cell = cell;
    c.effect = cell.effect;
    c.parameter = cell.parameter;
    const int p = c.parameter, x = p >> 4, y = p & 15;
    c.vibrato_offset = c.tremolo_offset = c.arpeggio = 0;
    c.cut_tick = c.key_off_tick = -1;
    c.note_delay = 0;
    c.tremor_on = true;
    if (c.effect == Extended && x == 0xD && y > 0)
        c.note_delay = y;
    else
        trigger(c, cell);

    switch (c.effect) {
    case PortaUp:
    case PortaDown:
        if (p)
            c.porta_memory = p;
        break;
    case TonePorta:
        if (p)
            c.tone_porta_speed = p;
        break;
    case Vibrato:
        if (x)
            c.vibrato_speed = x;
        if (y)
            c.vibrato_depth = y;
        break;
    case TonePortaSlide:
    case VibratoSlide:
    case VolumeSlide:
        if (p)
            c.volume_slide_memory = p;
        break;
    case Tremolo:
        if (x)
            c.tremolo_speed = x;
        if (y)
            c.tremolo_depth = y;
        break;
    case SetPanning:
        c.panning = p;
        break;
    case PositionJump:
        // Bxx is clamped to the last order position.
        jump_order_ = std::min(p, module_.song_length - 1);
        break;
    case SetVolume:
        c.volume = std::min(p, 64);
        break;
    case PatternBreak:
        // The parameter's digits read as decimal: D32 breaks to row 32.
        break_row_ = std::min(x * 10 + y, 255);
        break;
    case Extended:
        switch (x) {
        case 0x1:
            // Fine portamento acts once, on the row, by 4 period units per step; E13 lowers the
            // period by 12.
            c.period = std::max(min_period, c.period - y * 4);
            break;
        case 0x2:
            c.period = std::min(max_period, c.period + y * 4);
            break;
        case 0x4:
            c.vibrato_wave = y & 3;
            // When bit 2 of y is set, the waveform position is kept across new notes.
            c.vibrato_retrig = !(y & 4);
            break;
        case 0x5:
            c.finetune = (y - 8) * 16;
            break;
        case 0x7:
            c.tremolo_wave = y & 3;
            c.tremolo_retrig = !(y & 4);
            break;
        case 0xA:
            c.volume = std::min(64, c.volume + y);
            break;
        case 0xB:
            c.volume = std::max(0, c.volume - y);
            break;
        case 0xC:
            // EC0 cuts at once; other values cut at tick y in channel_tick.
            if (y == 0)
                c.volume = 0;
            else
                c.cut_tick = y;
            break;
        case 0xE:
            // When several channels have EEy on the same row, the first one counting down wins.
            if (pattern_delay_left_ == 0)
                pattern_delay_left_ = y;
            break;
        default:
            break;
        }
        break;
    case SetSpeed:
        // F01..F1F set the speed, F20 and above the tempo, and F00 does nothing.
        if (p > 0 && p < 32)
            speed_ = p;
        else if (p >= 32)
            tempo_ = p;
        break;
    case GlobalVolume:
        // Gxx 0..64 is stored doubled, on the 0..128 scale used by update_final.
        global_volume_ = std::min(p, 64) * 2;
        break;
    case GlobalVolumeSlide:
        if (p)
            global_slide_memory_ = p;
        break;
    case KeyOff:
        if (p == 0)
            trigger(c, Cell{97, 0, 0, 0, 0});
        else
            c.key_off_tick = p;
        break;
    case EnvelopePosition:
        c.volume_envelope_tick = c.panning_envelope_tick = p;
        break;
    case PanningSlide:
        if (p)
            c.pan_slide_memory = p;
        break;
    case MultiRetrig:
        if (x)
            c.retrig_volume = x;
        if (y)
            c.retrig_interval = y;
        break;
    case Tremor:
        if (p)
            c.tremor_memory = p;
        break;
    default:
        break;
    }
}

void Player::channel_tick(Channel& c) {
    const int p = c.parameter, x = p >> 4, y = p & 15;
    // A delayed note triggers before this tick's effects run, so they act on the new note.
    if (c.note_delay > 0 && tick_ == c.note_delay) {
        c.note_delay = 0;
        trigger(c, c.cell);
    }
    auto volume_slide = [&] {
        const int m = c.volume_slide_memory;
        // The upper nibble takes priority: A23 slides up by 2, and only a 0 upper nibble slides
        // down.
        if (m >> 4)
            c.volume = std::min(64, c.volume + (m >> 4));
        else
            c.volume = std::max(0, c.volume - (m & 15));
    };
    auto tone_porta = [&] {
        const int speed = c.tone_porta_speed * 4;
        // Moves 4 units per speed step and stops exactly on the target.
        if (c.period < c.target_period)
            c.period = std::min(c.period + speed, c.target_period);
        else if (c.period > c.target_period)
            c.period = std::max(c.period - speed, c.target_period);
    };
    auto vibrato = [&] {
        // Depth 15 peaks at 255 × 15 / 32 = 119 period units.
        c.vibrato_offset = waveform(c.vibrato_wave, c.vibrato_position) * c.vibrato_depth / 32;
        c.vibrato_position += c.vibrato_speed;
    };
    // Restarts the current sample from its start, handing the sounding voice to the ghost for a
    // fade.
    auto retrigger = [&] {
        if (!c.sample)
            return;
        if (c.active)
            c.ghost = c.voice;
        c.voice.position = 0;
        c.voice.backwards = false;
        c.active = true;
    };
    switch (c.effect) {
    case Arpeggio:
        // The offset cycles base, +x, +y semitones on ticks whose remainder modulo 3 is 0, 1 and
        // 2.
        if (p)
            c.arpeggio = (tick_ % 3 == 1) ? x : (tick_ % 3 == 2) ? y : 0;
        break;
    case PortaUp:
        c.period = std::max(min_period, c.period - c.porta_memory * 4);
        break;
    case PortaDown:
        c.period = std::min(max_period, c.period + c.porta_memory * 4);
        break;
    case TonePorta:
        tone_porta();
        break;
    case Vibrato:
        vibrato();
        break;
    case TonePortaSlide:
        tone_porta();
        volume_slide();
        break;
    case VibratoSlide:
        vibrato();
        volume_slide();
        break;
    case Tremolo:
        // Depth 15 swings the volume by up to 255 × 15 / 64 = 59.
        c.tremolo_offset = waveform(c.tremolo_wave, c.tremolo_position) * c.tremolo_depth / 64;
        c.tremolo_position += c.tremolo_speed;
        break;
    case VolumeSlide:
        volume_slide();
        break;
    case Extended:
        // Tick 0 belongs to start_row, so E93 at speed 6 retriggers only on tick 3.
        if (x == 0x9 && y > 0 && tick_ % y == 0)
            retrigger();
        else if (x == 0xC && tick_ == c.cut_tick)
            c.volume = 0;
        break;
    case GlobalVolumeSlide: {
        const int m = global_slide_memory_;
        // The slide is doubled to match the 0..128 global scale.
        if (m >> 4)
            global_volume_ = std::min(128, global_volume_ + (m >> 4) * 2);
        else
            global_volume_ = std::max(0, global_volume_ - (m & 15) * 2);
        break;
    }
    case KeyOff:
        if (tick_ == c.key_off_tick)
            trigger(c, Cell{97, 0, 0, 0, 0});
        break;
    case PanningSlide: {
        const int m = c.pan_slide_memory;
        if (m >> 4)
            c.panning = std::min(255, c.panning + (m >> 4));
        else
            c.panning = std::max(0, c.panning - (m & 15));
        break;
    }
    case MultiRetrig:
        // Every y ticks, the volume changes according to x, then the note retriggers. x = 1..5
        // subtracts 1, 2, 4, 8 or 16, and 9..D adds the same amounts. 6 scales by 2/3, 7 halves, E
        // scales by 3/2 and F doubles; 0 and 8 leave the volume alone. Volume 40 with x = 6
        // becomes 26.
        if (c.retrig_interval > 0 && ++c.retrig_count >= c.retrig_interval) {
            c.retrig_count = 0;
            static constexpr int add[16] = {0, -1, -2, -4, -8, -16, 0, 0, 0, 1, 2, 4, 8, 16, 0, 0};
            int v = c.volume + add[c.retrig_volume];
            if (c.retrig_volume == 6)
                v = c.volume * 2 / 3;
            else if (c.retrig_volume == 7)
                v = c.volume / 2;
            else if (c.retrig_volume == 0xE)
                v = c.volume * 3 / 2;
            else if (c.retrig_volume == 0xF)
                v = c.volume * 2;
            c.volume = std::clamp(v, 0, 64);
            retrigger();
        }
        break;
    case Tremor: {
        // T23 plays 3 ticks on, then 4 off, in a 7-tick cycle.
        const int on = (c.tremor_memory >> 4) + 1, off = (c.tremor_memory & 15) + 1;
        c.tremor_on = c.tremor_count % (on + off) < on;
        ++c.tremor_count;
        break;
    }
    default:
        break;
    }
}

void Player::update_final(Channel& c) {
    // An idle channel ramps its gains to zero instead of cutting off.
    if (!c.active || !c.sample) {
        c.final_volume = 0;
        c.target_left = c.target_right = 0;
        return;
    }
    int volume = std::clamp(c.volume + c.tremolo_offset, 0, 64);
    if (!c.tremor_on)
        volume = 0;
    int envelope = 64, pan_envelope = 32;
    if (c.instrument) {
        const Instrument& ins = *c.instrument;
        if (ins.volume_envelope.on) {
            envelope = envelope_value(ins.volume_envelope, c.volume_envelope_tick);
            // The envelope value for this tick is read before the tick advances.
            envelope_advance(ins.volume_envelope, c.volume_envelope_tick, c.key_on);
            if (!c.key_on)
                c.fadeout = std::max(0, c.fadeout - ins.fadeout);
        }
        if (ins.panning_envelope.on) {
            pan_envelope = envelope_value(ins.panning_envelope, c.panning_envelope_tick);
            envelope_advance(ins.panning_envelope, c.panning_envelope_tick, c.key_on);
        }
    }
    // 0..16384: volume × envelope × fadeout × global volume.
    c.final_volume = int(std::int64_t(volume) * envelope * (c.fadeout >> 8) * global_volume_ /
                         8192); // 64 × 64 × 256 × 128 ÷ 16384
    // The panning envelope, centred on 32, shifts the panning in proportion to the room left
    // towards the nearer edge. Panning 192 with envelope 0 gives 192 − 32 × 64 / 32 = 128; panning
    // 128 with envelope 64 reaches 256, clamped to 255.
    c.final_panning = std::clamp(
        c.panning + (pan_envelope - 32) * (128 - std::abs(c.panning - 128)) / 32, 0, 255);

    int period = c.period + c.vibrato_offset;
    if (c.instrument && c.instrument->vibrato_depth > 0 && c.instrument->vibrato_rate > 0) {
        const Instrument& ins = *c.instrument;
        // The depth ramps from 0 to full over vibrato_sweep ticks.
        const int sweep = ins.vibrato_sweep > 0
                              ? std::min(c.auto_vibrato_ticks * 256 / ins.vibrato_sweep, 256)
                              : 256;
        // Vibrato type 1 uses the square wave, 3 the downward ramp, and the others the sine.
        const int wave = ins.vibrato_type == 1 ? 2 : ins.vibrato_type == 3 ? 1 : 0;
        period +=
            waveform(wave, c.auto_vibrato_position >> 2) * ins.vibrato_depth * sweep / (64 * 256);
        c.auto_vibrato_position += ins.vibrato_rate;
        ++c.auto_vibrato_ticks;
    }
    if (module_.linear_frequencies)
        period -= c.arpeggio * 64;
    else if (c.arpeggio)
        period = int(std::lround(period * std::pow(2.0, -c.arpeggio / 12.0)));
    c.final_period = std::clamp(period, min_period, max_period);
    c.frequency = module_.linear_frequencies ? linear_frequency(c.final_period)
                                             : amiga_frequency(c.final_period);
    // A frequency of 22050 Hz at a 44100 Hz output rate gives a step of half a frame.
    c.voice.step = std::uint64_t(c.frequency / rate_ * 4294967296.0);
    // Equal-power panning.
    const float gain = float(c.final_volume) / 16384.0f;
    // Panning 128 gives each side gain × √0.5; panning 0 puts the full gain on the left.
    c.target_left = gain * std::sqrt((256.0f - float(c.final_panning)) / 256.0f);
    c.target_right = gain * std::sqrt(float(c.final_panning) / 256.0f);
}

// Adds each channel into acc, which holds interleaved left and right pairs for frames frames. A
// ghost fades at 1/64 per frame and is dropped once silent or ended. The live voice first ramps
// towards the targets set by update_final, then plays at steady gains; a one-shot sample that ends
// marks the channel inactive.
void Player::mix(float* acc, std::size_t frames) {
    for (Channel& c : channels_) {
        if (c.ghost.sample) {
            for (std::size_t f = 0; f < frames; ++f) {
                c.ghost.left = approach(c.ghost.left, 0);
                c.ghost.right = approach(c.ghost.right, 0);
                float v;
                if ((c.ghost.left == 0 && c.ghost.right == 0) || !c.ghost.next(v)) {
                    c.ghost.sample = nullptr;
                    break;
                }
                acc[2 * f] += v * c.ghost.left;
                acc[2 * f + 1] += v * c.ghost.right;
            }
        }
        if (!c.active || !c.voice.sample)
            continue;
        Voice& v = c.voice;
        std::size_t f = 0;
        // The ramp towards new gains, then a plain loop at steady gains.
        for (; f < frames && (v.left != c.target_left || v.right != c.target_right); ++f) {
            v.left = approach(v.left, c.target_left);
            v.right = approach(v.right, c.target_right);
            float value;
            if (!v.next(value)) {
                c.active = false;
                v.left = v.right = 0;
                break;
            }
            acc[2 * f] += value * v.left;
            acc[2 * f + 1] += value * v.right;
        }
        // Nothing is left to do if the voice ended or the ramp used up every frame.
        if (!c.active || f == frames)
            continue;
        if (v.left == 0 && v.right == 0 && v.sample->loop == LoopType::Forward) {
            // Silent but looping (an envelope at zero): only the position moves.
            const std::int64_t start = std::int64_t(v.sample->loop_start) << 32;
            const std::int64_t length = std::int64_t(v.sample->loop_length) << 32;
            // A silent forward loop just advances by step × frames left and wraps back into the
            // loop.
            v.position += std::int64_t(v.step) * std::int64_t(frames - f);
            if (v.position >= start + length)
                v.position = start + (v.position - start) % length;
            continue;
        }
        // The gains stay fixed for the rest of the call because the ramp has reached its targets.
        const float left = v.left, right = v.right;
        for (; f < frames; ++f) {
            float value;
            if (!v.next(value)) {
                c.active = false;
                v.left = v.right = 0;
                break;
            }
            acc[2 * f] += value * left;
            acc[2 * f + 1] += value * right;
        }
    }
}

// Writes interleaved 16-bit stereo. A new tick runs whenever the current tick's frames are used
// up, and each chunk stays inside one tick, so effect changes land on tick boundaries. Fewer
// frames than asked are returned only when the song has ended and stop_at_end_ is set.
std::size_t Player::render(std::int16_t* out, std::size_t frames) {
    // Channels are summed at half level: a song of several loud channels
    // then needs no limiter.
    constexpr float amplification = 0.5f;
    std::size_t done = 0;
    while (done < frames) {
        if (tick_frames_left_ < 1) {
            if (ended_ && stop_at_end_)
                break;
            tick();
            // Adding keeps the fractional remainder, so tick lengths average out exactly; tempo
            // 130 at 48000 Hz is 923.08 frames per tick.
            tick_frames_left_ += frames_per_tick();
        }
        const std::size_t n =
            std::min(frames - done, std::size_t(std::max(1.0, std::floor(tick_frames_left_))));
        accumulator_.assign(n * 2, 0.0f);
        mix(accumulator_.data(), n);
        for (std::size_t i = 0; i < n * 2; ++i)
            out[done * 2 + i] = std::int16_t(
                std::clamp(std::lrint(accumulator_[i] * amplification), -32768L, 32767L));
        tick_frames_left_ -= double(n);
        done += n;
    }
    return done;
}

} // namespace kesto::noise::xm
