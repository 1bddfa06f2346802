"""The game's 35 sound effects and 17 music tracks, synthesised: short, distinct cues for the effects
(22,050 Hz mono; a few as IMA ADPCM, one stereo of each kind) and small looping tunes for the music
(16,000 Hz mono 16-bit PCM, which the music queue plays as it is). Same bytes on every run: no clock, and
every random choice comes from a seeded generator.

Files: sound/SFX/<effect>.wav and sound/Music/WAV/<track>.wav, the names of the game's sound tables.
"""

import math
import random

from tessim_data import wav

SFX_RATE = 22050
MUSIC_RATE = 16000

EFFECTS = (
    "sfx_3_2_1_GO", "sfx_achievement", "sfx_block", "sfx_calculation", "sfx_career_unlock", "sfx_choose_piece",
    "sfx_color_chosen", "sfx_connected", "sfx_connecting", "sfx_create_room", "sfx_final_piece",
    "sfx_great_block", "sfx_great_move", "sfx_IGM_open", "sfx_join_room", "sfx_menu_back", "sfx_menu_confirm",
    "sfx_move_piece", "sfx_navigate_reserve", "sfx_nomove", "sfx_option_change", "sfx_others_turn",
    "sfx_piece_back", "sfx_piece_cant_be_laid", "sfx_piece_freed", "sfx_piece_laid", "sfx_random_color",
    "sfx_ready", "sfx_right_place", "sfx_room_full", "sfx_rotate_piece", "sfx_time_limit", "sfx_unconnected",
    "sfx_your_turn", "sfx_you_lose")

MUSIC = (
    "m_career_lose", "m_career_win", "m_chart", "m_CUP1", "m_CUP2", "m_CUP3", "m_CUP4", "m_CUP5", "m_CUP6",
    "m_lose", "m_start_C2", "m_start_C4", "m_start_CT", "m_start_BIVO", "m_start_MP", "m_title", "m_win")

# --------------------------------------------------------------------------------------------- synthesis

TABLE_SIZE = 4096


def _table(partials):
    peak = sum(abs(a) for _, a in partials)
    return [sum(a * math.sin(2 * math.pi * h * i / TABLE_SIZE) for h, a in partials) / peak
            for i in range(TABLE_SIZE)]


WAVES = {
    "sine": _table([(1, 1.0)]),
    "soft": _table([(1, 1.0), (3, 0.3), (5, 0.12), (7, 0.05)]),  # a rounded square
    "tri": _table([(1, 1.0), (3, -1 / 9), (5, 1 / 25), (7, -1 / 49)]),
    "pluck": _table([(1, 1.0), (2, 0.45), (3, 0.2), (4, 0.08)]),
    "organ": _table([(1, 1.0), (2, 0.5), (4, 0.25)]),
    "buzz": _table([(h, 1.0 / h) for h in range(1, 12)]),  # a soft saw
}


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


class Mix:
    """A float buffer that notes are added into. With wrap, sound past the end goes on at the start, so a
    loop joins without a click."""

    def __init__(self, seconds, rate, channels=1, wrap=False):
        self.rate = rate
        self.channels = channels
        self.frames = int(round(seconds * rate))
        self.buf = [0.0] * (self.frames * channels)
        self.wrap = wrap

    def _gains(self, vol, pan):
        """Each channel's share of a sound at `pan` (0 left, 1 right), at constant power."""
        if self.channels == 1:
            return [vol]
        return [vol * math.cos(pan * math.pi / 2), vol * math.sin(pan * math.pi / 2)]

    def note(self, start, length, hz, vol=0.3, wave="sine", attack=0.004, decay=None, release=0.02, end_hz=None,
             pan=0.5, vibrato=0.0):
        """One tone: linear attack, exponential decay (time constant in seconds, None for a held tone), a
        linear release over the last `release` seconds, an optional glide to end_hz."""
        rate, ch = self.rate, self.channels
        table = WAVES[wave]
        n = int(length * rate)
        first = int(round(start * rate))
        a = max(1, int(attack * rate))
        r = max(1, int(min(release, length / 2) * rate))
        fall = math.exp(-1.0 / (decay * rate)) if decay else 1.0
        gains = self._gains(vol, pan)
        step0 = hz * TABLE_SIZE / rate
        glide = ((end_hz - hz) * TABLE_SIZE / rate / n) if end_hz else 0.0
        phase, level, buf, frames, wrap = 0.0, 1.0, self.buf, self.frames, self.wrap
        vib = 2 * math.pi * 5.5 / rate
        for i in range(n):
            env = level * (i / a if i < a else 1.0) * ((n - i) / r if i > n - r else 1.0)
            s = table[int(phase) % TABLE_SIZE] * env
            step = step0 + glide * i
            if vibrato:
                step *= 1.0 + vibrato * math.sin(vib * i)
            phase += step
            level *= fall
            f = first + i
            if f >= frames:
                if not wrap:
                    break
                f %= frames
            for c in range(ch):
                buf[f * ch + c] += s * gains[c]

    def noise(self, start, length, vol=0.2, decay=0.02, seed=1, smooth=0.0, pan=0.5):
        """A burst of noise, low-passed by `smooth` (0 none, near 1 heavy)."""
        rng = random.Random(seed)
        rate, ch = self.rate, self.channels
        first = int(round(start * rate))
        n = int(length * rate)
        fall = math.exp(-1.0 / (decay * rate))
        gains = self._gains(vol, pan)
        level, y = 1.0, 0.0
        for i in range(n):
            y = smooth * y + (1 - smooth) * (rng.random() * 2 - 1)
            f = first + i
            if f >= self.frames:
                if not self.wrap:
                    break
                f %= self.frames
            for c in range(ch):
                self.buf[f * ch + c] += y * level * gains[c] * (1.0 if i > 40 else i / 40)
            level *= fall

    def samples(self, peak=0.7):
        """16-bit samples scaled so the loudest one is `peak` of full scale."""
        top = max(1e-9, max(abs(v) for v in self.buf))
        k = peak * 32767 / top
        return [int(round(v * k)) for v in self.buf]


# --------------------------------------------------------------------------------------------- effects


def _blip(m, start, notes, each, vol=0.35, wave="soft", decay=0.08):
    for i, n in enumerate(notes):
        m.note(start + i * each, each * 1.6, midi(n), vol, wave, decay=decay)


def _effect(name):
    """(samples, channels, encoding) of one effect."""
    S = SFX_RATE
    if name == "sfx_3_2_1_GO":
        m = Mix(3.4, S)
        for i in range(3):
            m.note(i * 0.9, 0.22, midi(81), 0.4, "soft", decay=0.15)
        for n in (84, 88, 91, 96):
            m.note(2.7, 0.7, midi(n), 0.22, "pluck", decay=0.35)
        return m.samples(), 1, "ima"
    if name == "sfx_achievement":
        m = Mix(1.3, S)
        for i, n in enumerate((72, 76, 79, 84, 88)):
            m.note(i * 0.09, 0.9, midi(n), 0.25, "pluck", decay=0.3)
        m.note(0.45, 0.8, midi(96), 0.1, "sine", decay=0.25, vibrato=0.004)
        return m.samples(), 1, "ima"
    if name == "sfx_block":
        m = Mix(0.35, S)
        m.note(0, 0.25, 110, 0.6, "sine", decay=0.08, end_hz=55)
        m.note(0.02, 0.2, midi(67), 0.2, "soft", decay=0.05, end_hz=midi(55))
        return m.samples(), 1, "pcm"
    if name == "sfx_calculation":
        m = Mix(0.9, S)
        for i in range(14):
            m.note(i * 0.055, 0.05, midi(72 + i), 0.25, "soft", decay=0.02)
        return m.samples(), 1, "pcm"
    if name == "sfx_career_unlock":
        m = Mix(1.4, S, channels=2)
        for i, (n, pan) in enumerate(((67, 0.2), (72, 0.8), (76, 0.3), (79, 0.7))):
            m.note(i * 0.12, 1.0, midi(n), 0.25, "organ", decay=0.5, pan=pan)
        for n, pan in ((84, 0.35), (88, 0.65), (91, 0.5)):
            m.note(0.5, 0.85, midi(n), 0.18, "pluck", decay=0.35, pan=pan)
        return m.samples(), 2, "pcm"
    if name == "sfx_choose_piece":
        m = Mix(0.12, S)
        m.note(0, 0.1, midi(76), 0.5, "pluck", decay=0.03)
        return m.samples(), 1, "pcm"
    if name == "sfx_color_chosen":
        m = Mix(0.6, S)
        m.note(0, 0.5, midi(79), 0.35, "pluck", decay=0.15)
        m.note(0.12, 0.45, midi(86), 0.35, "pluck", decay=0.15)
        return m.samples(), 1, "ima"
    if name == "sfx_connected":
        m = Mix(0.45, S)
        _blip(m, 0, (72, 79), 0.12, decay=0.12)
        return m.samples(), 1, "pcm"
    if name == "sfx_connecting":
        m = Mix(0.7, S)
        for i in range(3):
            m.note(i * 0.2, 0.1, midi(74), 0.3, "sine", decay=0.06)
        return m.samples(), 1, "pcm"
    if name == "sfx_create_room":
        m = Mix(0.55, S)
        _blip(m, 0, (72, 76, 79), 0.1, wave="organ")
        return m.samples(), 1, "pcm"
    if name == "sfx_final_piece":
        m = Mix(0.9, S)
        for n in (72, 76, 79, 84):
            m.note(0, 0.8, midi(n), 0.2, "pluck", decay=0.25)
        m.noise(0, 0.05, 0.15, 0.015, seed=10, smooth=0.5)
        return m.samples(), 1, "pcm"
    if name == "sfx_great_block":
        m = Mix(1.0, S, channels=2)
        m.note(0, 0.6, midi(84), 0.3, "soft", decay=0.25, end_hz=midi(60), pan=0.1)
        m.note(0.05, 0.6, midi(79), 0.3, "soft", decay=0.25, end_hz=midi(55), pan=0.9)
        m.note(0.3, 0.5, 90, 0.6, "sine", decay=0.12, end_hz=45)
        return m.samples(), 2, "ima"
    if name == "sfx_great_move":
        m = Mix(0.8, S)
        m.note(0, 0.45, midi(72), 0.3, "tri", decay=0.3, end_hz=midi(96))
        for i, n in enumerate((91, 96, 100)):
            m.note(0.3 + i * 0.08, 0.35, midi(n), 0.15, "sine", decay=0.12)
        return m.samples(), 1, "pcm"
    if name == "sfx_IGM_open":
        m = Mix(0.35, S)
        m.noise(0, 0.25, 0.25, 0.08, seed=13, smooth=0.85)
        m.note(0.05, 0.25, midi(67), 0.25, "sine", decay=0.1, end_hz=midi(79))
        return m.samples(), 1, "pcm"
    if name == "sfx_join_room":
        m = Mix(0.45, S)
        _blip(m, 0, (67, 72), 0.12, wave="organ")
        return m.samples(), 1, "pcm"
    if name == "sfx_menu_back":
        m = Mix(0.16, S)
        m.note(0, 0.13, midi(81), 0.4, "soft", decay=0.05, end_hz=midi(74))
        return m.samples(), 1, "pcm"
    if name == "sfx_menu_confirm":
        m = Mix(0.16, S)
        m.note(0, 0.13, midi(76), 0.4, "soft", decay=0.05, end_hz=midi(83))
        return m.samples(), 1, "pcm"
    if name == "sfx_move_piece":
        m = Mix(0.05, S)
        m.note(0, 0.04, midi(88), 0.3, "sine", decay=0.01)
        return m.samples(0.4), 1, "pcm"
    if name == "sfx_navigate_reserve":
        m = Mix(0.04, S)
        m.noise(0, 0.03, 0.4, 0.006, seed=18, smooth=0.3)
        m.note(0, 0.03, midi(93), 0.2, "sine", decay=0.01)
        return m.samples(0.4), 1, "pcm"
    if name == "sfx_nomove":
        m = Mix(0.6, S)
        m.note(0, 0.5, midi(50), 0.35, "buzz", decay=0.3, end_hz=midi(43))
        return m.samples(), 1, "pcm"
    if name == "sfx_option_change":
        m = Mix(0.14, S)
        m.note(0, 0.05, midi(84), 0.3, "sine", decay=0.02)
        m.note(0.06, 0.05, midi(79), 0.3, "sine", decay=0.02)
        return m.samples(0.5), 1, "pcm"
    if name == "sfx_others_turn":
        m = Mix(0.5, S)
        m.note(0, 0.45, midi(64), 0.35, "pluck", decay=0.18)
        return m.samples(0.55), 1, "pcm"
    if name == "sfx_piece_back":
        m = Mix(0.18, S)
        m.noise(0, 0.15, 0.2, 0.05, seed=22, smooth=0.9)
        m.note(0, 0.15, midi(74), 0.25, "sine", decay=0.06, end_hz=midi(62))
        return m.samples(0.5), 1, "pcm"
    if name == "sfx_piece_cant_be_laid":
        m = Mix(0.35, S)
        m.note(0, 0.14, midi(46), 0.3, "buzz", decay=0.2)
        m.note(0, 0.14, midi(47), 0.3, "buzz", decay=0.2)
        m.note(0.16, 0.16, midi(46), 0.3, "buzz", decay=0.2)
        m.note(0.16, 0.16, midi(47), 0.3, "buzz", decay=0.2)
        return m.samples(), 1, "pcm"
    if name == "sfx_piece_freed":
        m = Mix(0.35, S)
        m.note(0, 0.3, midi(67), 0.35, "tri", decay=0.1, end_hz=midi(86))
        return m.samples(), 1, "pcm"
    if name == "sfx_piece_laid":
        m = Mix(0.1, S)
        m.note(0, 0.08, 220, 0.5, "sine", decay=0.02, end_hz=150)
        m.noise(0, 0.03, 0.3, 0.005, seed=25, smooth=0.6)
        return m.samples(0.6), 1, "pcm"
    if name == "sfx_random_color":
        m = Mix(0.8, S)
        rng = random.Random(26)
        for i in range(10):
            m.note(i * 0.06, 0.08, midi(rng.choice((72, 74, 76, 79, 81, 84))), 0.3, "soft", decay=0.03)
        m.note(0.6, 0.2, midi(88), 0.3, "pluck", decay=0.08)
        return m.samples(), 1, "pcm"
    if name == "sfx_ready":
        m = Mix(0.3, S)
        m.note(0, 0.08, midi(84), 0.35, "soft", decay=0.04)
        m.note(0.12, 0.1, midi(84), 0.35, "soft", decay=0.05)
        return m.samples(), 1, "pcm"
    if name == "sfx_right_place":
        m = Mix(0.45, S)
        m.note(0, 0.4, midi(88), 0.3, "pluck", decay=0.12)
        m.note(0, 0.4, midi(76), 0.2, "sine", decay=0.12)
        return m.samples(), 1, "pcm"
    if name == "sfx_room_full":
        m = Mix(0.55, S)
        _blip(m, 0, (79, 76, 72), 0.12, wave="organ")
        return m.samples(), 1, "pcm"
    if name == "sfx_rotate_piece":
        m = Mix(0.07, S)
        m.note(0, 0.06, midi(79), 0.35, "tri", decay=0.02, end_hz=midi(86))
        return m.samples(0.5), 1, "pcm"
    if name == "sfx_time_limit":
        m = Mix(0.05, S)
        m.noise(0, 0.02, 0.4, 0.004, seed=31, smooth=0.2)
        m.note(0, 0.04, 1800, 0.3, "sine", decay=0.008)
        return m.samples(0.6), 1, "pcm"
    if name == "sfx_unconnected":
        m = Mix(0.45, S)
        _blip(m, 0, (79, 72), 0.13, decay=0.12)
        return m.samples(), 1, "pcm"
    if name == "sfx_your_turn":
        m = Mix(0.7, S)
        m.note(0, 0.6, midi(84), 0.3, "pluck", decay=0.2)
        m.note(0.15, 0.5, midi(91), 0.3, "pluck", decay=0.2)
        return m.samples(), 1, "ima"
    if name == "sfx_you_lose":
        m = Mix(1.2, S)
        for i, n in enumerate((67, 63, 60, 55)):
            m.note(i * 0.22, 0.5 if i < 3 else 0.7, midi(n), 0.3, "organ", decay=0.3)
        return m.samples(), 1, "pcm"
    raise KeyError(name)


# --------------------------------------------------------------------------------------------- music

SCALES = {
    "major": (0, 2, 4, 5, 7, 9, 11),
    "minor": (0, 2, 3, 5, 7, 8, 10),
    "dorian": (0, 2, 3, 5, 7, 9, 10),
}

# Loops: root, scale, chord degrees (one per bar), melody and accompaniment timbres, seed.
LOOPS = {
    "m_title": (60, "major", (0, 5, 3, 4), "pluck", "soft", 1),
    "m_chart": (65, "major", (0, 3, 5, 4), "organ", "tri", 2),
    "m_CUP1": (60, "major", (0, 3, 4, 0), "pluck", "soft", 3),
    "m_CUP2": (62, "dorian", (0, 3, 0, 6), "soft", "tri", 4),
    "m_CUP3": (57, "minor", (0, 5, 2, 6), "pluck", "organ", 5),
    "m_CUP4": (67, "major", (0, 4, 5, 3), "organ", "soft", 6),
    "m_CUP5": (64, "minor", (0, 3, 6, 4), "soft", "pluck", 7),
    "m_CUP6": (58, "major", (0, 1, 3, 4), "pluck", "tri", 8),
}


def _degree(root, scale, d):
    steps = SCALES[scale]
    return root + 12 * (d // 7) + steps[d % 7]


def _loop(name):
    root, scale, chords, lead, pad, seed = LOOPS[name]
    beat = 0.5  # 120 beats a minute, four bars of four beats: 8 s
    m = Mix(16 * beat, MUSIC_RATE, wrap=True)
    rng = random.Random(seed)
    for bar, deg in enumerate(chords):
        t = bar * 4 * beat
        triad = [_degree(root, scale, deg + k) for k in (0, 2, 4)]
        m.note(t, 1.8 * beat, midi(triad[0] - 24), 0.32, "tri", decay=0.6)
        m.note(t + 2 * beat, 1.8 * beat, midi(triad[0] - 24 + (7 if bar % 2 else 0)), 0.3, "tri", decay=0.6)
        for i in range(8):
            m.note(t + i * beat / 2, beat / 2, midi(triad[i % 3] - 12 + (12 if i % 4 == 3 else 0)), 0.07, pad,
                   decay=0.2)
        for i in range(4):
            m.noise(t + i * beat + beat / 2, 0.04, 0.05, 0.01, seed=seed * 100 + bar * 4 + i, smooth=0.1)
        # A melody on chord tones and passing notes, with rests; the last bar leads back to the first.
        pos = 0.0
        while pos < 4 * beat - 1e-6:
            length = rng.choice((beat / 2, beat / 2, beat, beat * 1.5)) if bar < 3 else beat
            length = min(length, 4 * beat - pos)
            if rng.random() < 0.82:
                pitch = rng.choice(triad + [_degree(root, scale, deg + rng.choice((1, 3, 5)))]) + 12
                m.note(t + pos, length * 0.95, midi(pitch), 0.2, lead, decay=0.35, vibrato=0.003)
            pos += length
    return m.samples(0.6)


JINGLES = {
    # name: (root, scale, notes as (beat, beats, degree), chord degree at the end, beat seconds)
    "m_win": (60, "major", [(0, 1, 0), (1, 1, 2), (2, 1, 4), (3, 3, 7)], 0, 0.2),
    "m_career_win": (62, "major", [(0, 0.5, 0), (0.5, 0.5, 2), (1, 0.5, 4), (1.5, 1, 7), (2.5, 0.5, 5),
                                   (3, 3, 7)], 0, 0.22),
    "m_lose": (60, "minor", [(0, 1, 4), (1, 1, 3), (2, 1, 2), (3, 3, 0)], 0, 0.3),
    "m_career_lose": (57, "minor", [(0, 1.5, 7), (1.5, 1.5, 5), (3, 1, 4), (4, 3, 0)], 0, 0.28),
    "m_start_C2": (64, "major", [(0, 1, 0), (1, 1, 4), (2, 2, 7)], 0, 0.18),
    "m_start_C4": (67, "major", [(0, 0.5, 0), (0.5, 0.5, 2), (1, 0.5, 4), (1.5, 0.5, 2), (2, 2, 7)], 0, 0.18),
    "m_start_CT": (62, "dorian", [(0, 1, 0), (1, 0.5, 2), (1.5, 0.5, 3), (2, 2, 4)], 0, 0.2),
    "m_start_BIVO": (65, "major", [(0, 0.5, 4), (0.5, 0.5, 4), (1, 1, 0), (2, 2, 4)], 0, 0.2),
    "m_start_MP": (59, "minor", [(0, 0.5, 0), (0.5, 0.5, 4), (1, 0.5, 7), (1.5, 0.5, 4), (2, 2, 9)], 2, 0.2),
}


def _jingle(name):
    root, scale, notes, chord, beat = JINGLES[name]
    end = max(b + n for b, n, _ in notes) * beat
    m = Mix(end + 0.6, MUSIC_RATE)
    for b, n, d in notes:
        m.note(b * beat, n * beat + 0.3, midi(_degree(root, scale, d) + 12), 0.3, "pluck", decay=0.4)
        m.note(b * beat, n * beat, midi(_degree(root, scale, d)), 0.12, "organ", decay=0.3)
    last = max(b for b, _, _ in notes) * beat
    for k in (0, 2, 4):
        m.note(last, end - last + 0.4, midi(_degree(root, scale, chord + k) - 12), 0.12, "soft", decay=0.5)
    return m.samples(0.6)


# --------------------------------------------------------------------------------------------- build


def build(ctx):
    for name in EFFECTS:
        samples, channels, encoding = _effect(name)
        if encoding == "ima":
            data = wav.ima_adpcm(samples, SFX_RATE, channels, 512 if channels == 1 else 1024)
        else:
            data = wav.pcm16(samples, SFX_RATE, channels)
        ctx.write(f"sound/SFX/{name}.wav", data)
    for name in MUSIC:
        samples = _loop(name) if name in LOOPS else _jingle(name)
        ctx.write(f"sound/Music/WAV/{name}.wav", wav.pcm16(samples, MUSIC_RATE, 1))
