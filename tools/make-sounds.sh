#!/usr/bin/env bash
# Synthesises the game's music and sound effects with sox into content/sounds/*.wav
# (16-bit PCM, mono, 44100 Hz, peaks at -3 dBFS). Every sound is built from tones and noise,
# so nothing but sox is needed. Output is repeatable: sox runs with -R, which seeds its noise
# and dither generators the same way every time.
#   tools/make-sounds.sh            make all sounds
#   tools/make-sounds.sh coin pop   make only those
#   KEEP_TMP=1 tools/make-sounds.sh keep the intermediate files and print where they are
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/content/sounds"

if ! command -v sox >/dev/null 2>&1; then
    echo "make-sounds: sox is missing; install it with: sudo apt-get install sox" >&2
    exit 1
fi

tmp="$(mktemp -d)"
trap '[[ -n "${KEEP_TMP:-}" ]] && echo "kept $tmp" || rm -rf "$tmp"' EXIT

RATE=44100
# Working files are 32-bit float, so nothing is lost between steps. The null input gets the rate
# too: sox would otherwise synthesise at 48 kHz, count sample lengths at that rate and resample.
WORK=(-r "$RATE" -c 1 -e floating-point -b 32)

# -V2 keeps warnings such as clipping visible.
sx() { sox -R -V2 "$@"; }

# hz MIDI-NOTE: the equal-tempered frequency of a MIDI note number (69 is A 440).
hz() { awk -v n="$1" 'BEGIN { printf "%.3f", 440 * 2 ^ ((n - 69) / 12) }'; }

# Whatever the file format, sox works on 32-bit integers inside and clips there. synth writes at
# full scale, so every generated sound drops by HEADROOM dB at once; filters, overdrive and mixes
# then never reach full scale, and finish sets the real level.
HEADROOM=-24

# gen OUT LENGTH SYNTH-PARAMETERS... [-- EFFECTS...]: a fresh working file from the null input.
gen() {
    local file="$1" length="$2" params=()
    shift 2
    while (($# > 0)) && [[ "$1" != "--" ]]; do
        params+=("$1")
        shift
    done
    (($# > 0)) && shift
    sx -r "$RATE" -c 1 -n "${WORK[@]}" "$file" synth "$length" "${params[@]}" gain "$HEADROOM" "$@"
}

# mixat OUT FILE@OFFSET...: mixes files, each delayed by its offset (any sox time, e.g. 0.1 or
# 9450s), at their own levels. The result is as long as the longest delayed input.
mixat() {
    local file="$1" inputs=() item
    shift
    for item in "$@"; do
        inputs+=(-v 1 "|sox -R -V2 ${item%@*} -p pad ${item##*@}")
    done
    if (($# == 1)); then
        sx "${inputs[@]:2}" "${WORK[@]}" "$file"
    else
        sx -m "${inputs[@]}" "${WORK[@]}" "$file"
    fi
}

# ring IN OUT TAIL FADE-OUT EFFECTS...: appends TAIL seconds of silence, runs the effects (a reverb
# rings on into the tail) and fades the end out. A 2 ms fade-in keeps the start clean after effects
# such as overdrive that lift quiet onsets; overdrive itself runs with colour 0, since its colour
# term adds an offset. The fade's stop position is given in full because sox's "to the end" form
# miscounts after a reverb, which works in stereo inside.
ring() {
    local in="$1" file="$2" tail="$3" fadeOut="$4" end
    shift 4
    end="$(awk -v d="$(sox --i -D "$in")" -v t="$tail" 'BEGIN { print d + t }')"
    sx "$in" "${WORK[@]}" "$file" pad 0 "$tail" "$@" channels 1 fade q 0.002 "$end" "$fadeOut"
}

# finish IN NAME [EFFECTS...]: runs the effects, sets the peak to -3 dBFS and writes the 16-bit PCM
# result.
finish() {
    local in="$1" name="$2"
    shift 2
    sx "$in" -r "$RATE" -c 1 -e signed-integer -b 16 "$out/$name.wav" "$@" gain -n -3
}

# effect IN NAME: finish for an effect, with a 10 Hz high-pass that takes out the small offset
# short sweeps leave behind.
effect() { finish "$1" "$2" highpass 10; }

# --- music ----------------------------------------------------------------------------------------
# Eight bars at 140 beats a minute, C G Am F then C G F G, so the turnaround leads back into the
# first bar. At 140 bpm an eighth note is exactly 9450 samples, so every slot below is a whole
# number of samples and the loop is 604800 samples (about 13.7 s) long.
EIGHTH=9450
BAR=$((EIGHTH * 8))
BARS=8
LOOP=$((BAR * BARS))

CHORD_ROOTS=(36 43 45 41 36 43 41 43)                                          # bass, C2 G2 A2 F2
CHORD_PADS=("60 64 67" "59 62 67" "57 60 64" "57 60 65" "60 64 67" "59 62 67" "57 60 65" "59 62 67")
CHORD_ARPS=("72 76 79 84" "67 71 74 79" "69 72 76 81" "65 69 72 77"
    "72 76 79 84" "67 71 74 79" "65 69 72 77" "67 71 74 79")
ARP_STEPS=(0 1 2 3 2 1 2 3) # up and back over root, third, fifth and octave
# Melody as note:eighths pairs, eight eighths to a bar.
MELODY=(79:2 76:2 79:2 84:2 83:3 81:1 79:4 81:2 84:2 88:2 84:2 81:3 79:1 77:4
    76:2 79:2 84:2 88:2 86:3 84:1 83:4 81:2 84:2 81:2 77:2 79:2 83:2 86:4)

# slot NAME SAMPLES SYNTH-PARAMETERS... -- EFFECTS...: one cached slot file of an exact length;
# prints its path. The loop's length rests on these, so a slot that comes out a sample off is an
# error rather than something to pad over.
slot() {
    local name="$1" file="$tmp/slot-$1.wav" length="$2" got
    shift 2
    if [[ ! -f "$file" ]]; then
        gen "$file" "${length}s" "$@"
        got="$(sox --i -s "$file")"
        if ((got != length)); then
            echo "make-sounds: slot $name came out $got samples long instead of $length" >&2
            exit 1
        fi
    fi
    echo "$file"
}

# detuned NAME SAMPLES TYPE NOTE FADE-IN FADE-OUT EFFECTS...: a slot holding one note played by two
# voices a few cents apart, which gives the lead and the pad a gentle chorus.
detuned() {
    local name="$1" length="$2" type="$3" note="$4" fadeIn="$5" fadeOut="$6" file="$tmp/slot-$1.wav"
    shift 6
    if [[ ! -f "$file" ]]; then
        local base upper
        base="$(hz "$note")"
        upper="$(awk -v f="$base" 'BEGIN { printf "%.3f", f * 1.004 }')"
        slot "$name-a" "$length" "$type" "$base" -- "$@" >/dev/null
        slot "$name-b" "$length" "$type" "$upper" -- "$@" >/dev/null
        sx -m -v 1 "$tmp/slot-$name-a.wav" -v 1 "$tmp/slot-$name-b.wav" "${WORK[@]}" "$file" \
            fade q "$fadeIn" "${length}s" "$fadeOut"
    fi
    echo "$file"
}

make_music() {
    local bar step note i parts got

    # Drums, one slot per beat: a soft kick on 1 and 3, a clap on 2 and 4, a hat on every off-beat,
    # and a run of sixteenth hats at the very end to lead back to the top.
    local beat=$((EIGHTH * 2)) sixteenth=$((EIGHTH / 2))
    gen "$tmp/kick.wav" 0.2 sine 130/48 -- fade q 0.002 0.2 0.15 gain -2
    gen "$tmp/clap.wav" 0.14 whitenoise -- bandpass 1600 1.2q fade q 0.002 0.14 0.12 gain -9
    gen "$tmp/hat.wav" 0.05 whitenoise -- highpass 7000 fade q 0.001 0.05 0.045 gain -14
    sx -r "$RATE" -c 1 -n "${WORK[@]}" "$tmp/silence.wav" trim 0 "${beat}s"
    mixat "$tmp/beat-kick.wav" "$tmp/silence.wav@0" "$tmp/kick.wav@0" "$tmp/hat.wav@${EIGHTH}s"
    mixat "$tmp/beat-clap.wav" "$tmp/silence.wav@0" "$tmp/clap.wav@0" "$tmp/hat.wav@${EIGHTH}s"
    mixat "$tmp/beat-fill.wav" "$tmp/silence.wav@0" "$tmp/clap.wav@0" "$tmp/hat.wav@${sixteenth}s" \
        "$tmp/hat.wav@${EIGHTH}s" "$tmp/hat.wav@$((EIGHTH + sixteenth))s"
    parts=()
    for ((i = 0; i < BARS * 4; i++)); do
        if ((i == BARS * 4 - 1)); then
            parts+=("$tmp/beat-fill.wav")
        elif ((i % 2 == 0)); then
            parts+=("$tmp/beat-kick.wav")
        else
            parts+=("$tmp/beat-clap.wav")
        fi
    done
    sx "${parts[@]}" "${WORK[@]}" "$tmp/drums.wav"

    # Bass: eighths bouncing between the root and its octave, a saw with a short decay under two
    # low-passes (one is too gentle a slope to take its buzz off).
    parts=()
    for ((bar = 0; bar < BARS; bar++)); do
        for ((step = 0; step < 8; step++)); do
            note=$((CHORD_ROOTS[bar] + (step % 2) * 12))
            parts+=("$(slot "bass-$note" "$EIGHTH" sawtooth "$(hz "$note")" -- \
                lowpass 900 lowpass 900 fade q 0.004 "${EIGHTH}s" 0.1)")
        done
    done
    sx "${parts[@]}" "${WORK[@]}" "$tmp/bass.wav"

    # Arpeggio: plucked eighths over the chord tones.
    parts=()
    for ((bar = 0; bar < BARS; bar++)); do
        local tones
        read -r -a tones <<<"${CHORD_ARPS[bar]}"
        for ((step = 0; step < 8; step++)); do
            note=${tones[ARP_STEPS[step]]}
            parts+=("$(slot "arp-$note" "$EIGHTH" pluck "$(hz "$note")" -- lowpass 5000 \
                fade q 0.002 "${EIGHTH}s" 0.06)")
        done
    done
    sx "${parts[@]}" "${WORK[@]}" "$tmp/arp.wav"

    # Melody: a soft triangle lead.
    parts=()
    local pair eighths
    for pair in "${MELODY[@]}"; do
        note=${pair%%:*}
        eighths=${pair##*:}
        parts+=("$(detuned "lead-$note-$eighths" $((eighths * EIGHTH)) triangle "$note" 0.01 0.08 \
            lowpass 3500)")
    done
    sx "${parts[@]}" "${WORK[@]}" "$tmp/lead.wav"

    # Pad: one sustained chord a bar, each ringing a quarter second into the next bar so the chords
    # overlap instead of dipping. The tail of the last chord is folded back onto the start.
    local tail=$((RATE / 4)) chord
    parts=()
    for ((bar = 0; bar < BARS; bar++)); do
        chord=()
        for note in ${CHORD_PADS[bar]}; do
            chord+=("$(detuned "pad-$note" $((BAR + tail)) triangle "$note" 0.08 "${tail}s" \
                lowpass 1800)@0")
        done
        mixat "$tmp/pad-$bar.wav" "${chord[@]}"
        parts+=("$tmp/pad-$bar.wav@$((bar * BAR))s")
    done
    mixat "$tmp/pad-long.wav" "${parts[@]}"
    sx "$tmp/pad-long.wav" "${WORK[@]}" "$tmp/pad-head.wav" trim 0 "${LOOP}s"
    sx "$tmp/pad-long.wav" "${WORK[@]}" "$tmp/pad-tail.wav" trim "${LOOP}s"
    mixat "$tmp/pad.wav" "$tmp/pad-head.wav@0" "$tmp/pad-tail.wav@0"

    local layer
    for layer in drums bass arp lead pad; do
        got="$(sox --i -s "$tmp/$layer.wav")"
        if ((got != LOOP)); then
            echo "make-sounds: music layer $layer is $got samples long instead of $LOOP" >&2
            exit 1
        fi
    done
    sx -m -v 1.0 "$tmp/drums.wav" -v 0.5 "$tmp/bass.wav" -v 0.45 "$tmp/arp.wav" \
        -v 0.3 "$tmp/lead.wav" -v 0.22 "$tmp/pad.wav" "${WORK[@]}" "$tmp/mix.wav"

    # A touch of reverb and a high-pass against offset. To keep the loop seamless, two copies run
    # through them back to back and the second is kept: its start carries the reverb tail and the
    # filter state of the first copy's end.
    sx "$tmp/mix.wav" "$tmp/mix.wav" "${WORK[@]}" "$tmp/twice.wav" \
        reverb 30 50 60 channels 1 highpass 10
    sx "$tmp/twice.wav" "${WORK[@]}" "$tmp/music.wav" trim "${LOOP}s" "${LOOP}s"
    finish "$tmp/music.wav" music
}

# --- effects --------------------------------------------------------------------------------------

# voice OUT LENGTH TYPE FREQ GAIN-DB [EFFECTS...]: one tone or noise at a relative level.
# Ringing notes decay through two linear fades, which make a squared ramp: sox's logarithmic fade
# is gone within half the note and a single linear one sounds cut off. Square waves sweep
# linearly (f1:f2) because sox's exponential sweep (f1/f2) of a square comes out as a flat line.
voice() {
    local file="$1" length="$2" type="$3" freq="$4" level="$5"
    shift 5
    if [[ "$type" == *noise ]]; then
        gen "$file" "$length" "$type" -- "$@" gain "$level"
    else
        gen "$file" "$length" "$type" "$freq" -- "$@" gain "$level"
    fi
}

# A short bright "ba-ding": a quick low note into a ringing high one.
make_coin() {
    voice "$tmp/c1.wav" 0.08 square "$(hz 83)" -18 lowpass 6000 fade q 0.002 0.08 0.02
    voice "$tmp/c2.wav" 0.08 sine "$(hz 83)" -6 fade q 0.002 0.08 0.02
    voice "$tmp/c3.wav" 0.38 sine "$(hz 88)" 0 fade t 0.002 0.38 0.34 fade t 0 0.38 0.34
    voice "$tmp/c4.wav" 0.3 sine "$(hz 100)" -14 fade t 0.002 0.3 0.28 fade t 0 0.3 0.28
    mixat "$tmp/coin.wav" "$tmp/c1.wav@0" "$tmp/c2.wav@0" "$tmp/c3.wav@0.07" "$tmp/c4.wav@0.07"
    effect "$tmp/coin.wav" coin
}

# A rising whoosh that lands on a two-note chime.
make_door() {
    voice "$tmp/d1.wav" 0.42 pinknoise 0 -8 highpass 600 lowpass 7000 fade q 0.3 0.42 0.12
    voice "$tmp/d2.wav" 0.42 sine 220/990 -14 fade q 0.25 0.42 0.1
    voice "$tmp/d3.wav" 0.45 triangle "$(hz 79)" -4 fade t 0.003 0.45 0.42 fade t 0 0.45 0.42
    voice "$tmp/d4.wav" 0.6 triangle "$(hz 84)" -2 fade t 0.003 0.6 0.56 fade t 0 0.6 0.56
    voice "$tmp/d5.wav" 0.6 sine "$(hz 96)" -16 fade t 0.003 0.6 0.56 fade t 0 0.6 0.56
    mixat "$tmp/door-dry.wav" "$tmp/d1.wav@0" "$tmp/d2.wav@0" "$tmp/d3.wav@0.3" \
        "$tmp/d4.wav@0.38" "$tmp/d5.wav@0.38"
    ring "$tmp/door-dry.wav" "$tmp/door.wav" 0.25 0.2 reverb 25 50 40
    effect "$tmp/door.wav" door
}

# A dull thud with a crack on top.
make_hit() {
    voice "$tmp/h1.wav" 0.18 sine 120/40 0 fade q 0.002 0.18 0.15
    voice "$tmp/h2.wav" 0.06 whitenoise 0 -5 lowpass 3500 fade q 0.001 0.06 0.055
    voice "$tmp/h3.wav" 0.03 square 900:300 -14 fade q 0.001 0.03 0.025
    mixat "$tmp/hit-dry.wav" "$tmp/h1.wav@0" "$tmp/h2.wav@0" "$tmp/h3.wav@0"
    ring "$tmp/hit-dry.wav" "$tmp/hit.wav" 0 0.02 overdrive 8 0
    effect "$tmp/hit.wav" hit
}

# A crunchy burst: a rumble under a scatter of noisy grains that thin out, driven hard.
make_break() {
    voice "$tmp/b-rumble.wav" 0.42 brownnoise 0 -2 lowpass 1200 \
        fade t 0.003 0.42 0.38 fade t 0 0.42 0.38
    voice "$tmp/b-thud.wav" 0.14 sine 150/45 -3 fade q 0.002 0.14 0.12
    local grains=() i offset centre level length
    # offset:centre-frequency:level:length for each grain
    for i in 0:2500:0:0.05 0.025:1400:-2:0.04 0.06:3800:-4:0.035 0.09:1900:-5:0.05 \
        0.13:3000:-7:0.03 0.17:1200:-9:0.045 0.22:2600:-11:0.03 0.28:1700:-14:0.04; do
        IFS=: read -r offset centre level length <<<"$i"
        voice "$tmp/b-$offset.wav" "$length" whitenoise 0 "$level" bandpass "$centre" 1.5q \
            fade q 0.001 "$length" "$(awk -v l="$length" 'BEGIN { print l * 0.8 }')"
        grains+=("$tmp/b-$offset.wav@$offset")
    done
    mixat "$tmp/break-dry.wav" "$tmp/b-rumble.wav@0" "$tmp/b-thud.wav@0" "${grains[@]}"
    ring "$tmp/break-dry.wav" "$tmp/break.wav" 0 0.05 overdrive 18 0 lowpass 8000
    effect "$tmp/break.wav" break
}

# A tiny soft "pew": a falling tone, filtered so it stays gentle when it repeats fast.
make_shoot() {
    voice "$tmp/s1.wav" 0.11 square 1500:420 -10 lowpass 2500 fade q 0.002 0.11 0.08
    voice "$tmp/s2.wav" 0.11 sine 1500:420 0 fade q 0.002 0.11 0.08
    mixat "$tmp/shoot.wav" "$tmp/s1.wav@0" "$tmp/s2.wav@0"
    effect "$tmp/shoot.wav" shoot
}

# tonal NOTE LENGTH OUT: a bell-like note, triangle with a faint octave above, ringing out.
tonal() {
    local note="$1" length="$2" file="$3" decay
    decay="$(awk -v l="$length" 'BEGIN { print l * 0.95 }')"
    voice "$file.a.wav" "$length" triangle "$(hz "$note")" 0 \
        fade t 0.003 "$length" "$decay" fade t 0 "$length" "$decay"
    voice "$file.b.wav" "$length" sine "$(hz $((note + 12)))" -12 \
        fade t 0.003 "$length" "$decay" fade t 0 "$length" "$decay"
    mixat "$file" "$file.a.wav@0" "$file.b.wav@0"
}

# A rising arpeggio, C E G C with a high E on top.
make_success() {
    tonal 72 0.4 "$tmp/u1.wav"
    tonal 76 0.4 "$tmp/u2.wav"
    tonal 79 0.4 "$tmp/u3.wav"
    tonal 84 0.8 "$tmp/u4.wav"
    tonal 88 0.8 "$tmp/u5.wav"
    mixat "$tmp/success-dry.wav" "$tmp/u1.wav@0" "$tmp/u2.wav@0.09" "$tmp/u3.wav@0.18" \
        "$tmp/u4.wav@0.27" "$tmp/u5.wav@0.27"
    ring "$tmp/success-dry.wav" "$tmp/success.wav" 0.3 0.25 reverb 30 50 50
    effect "$tmp/success.wav" success
}

# Three falling tones, the last one sagging further and wobbling.
make_fail() {
    voice "$tmp/f1.wav" 0.22 square "$(hz 67):$(hz 66)" 0 lowpass 1400 fade q 0.005 0.22 0.06
    voice "$tmp/f2.wav" 0.22 square "$(hz 63):$(hz 62)" 0 lowpass 1400 fade q 0.005 0.22 0.06
    voice "$tmp/f3.wav" 0.7 square "$(hz 60):$(hz 55)" 0 lowpass 1200 tremolo 7 35 \
        fade q 0.005 0.7 0.35
    mixat "$tmp/fail-dry.wav" "$tmp/f1.wav@0" "$tmp/f2.wav@0.24" "$tmp/f3.wav@0.48"
    ring "$tmp/fail-dry.wav" "$tmp/fail.wav" 0.2 0.18 reverb 20 60 40
    effect "$tmp/fail.wav" fail
}

# A crisp UI click: a very short high blip with a tick of noise.
make_click() {
    voice "$tmp/k1.wav" 0.03 sine 2200/1400 0 fade q 0.001 0.03 0.026
    voice "$tmp/k2.wav" 0.008 whitenoise 0 -8 highpass 3000 fade q 0.001 0.008 0.006
    mixat "$tmp/click.wav" "$tmp/k1.wav@0" "$tmp/k2.wav@0"
    effect "$tmp/click.wav" click
}

# A small bubble pop: a quick upward sweep.
make_pop() {
    voice "$tmp/p1.wav" 0.08 sine 320/1200 0 fade q 0.002 0.08 0.06
    voice "$tmp/p2.wav" 0.08 triangle 320/1200 -12 fade q 0.002 0.08 0.06
    mixat "$tmp/pop.wav" "$tmp/p1.wav@0" "$tmp/p2.wav@0"
    effect "$tmp/pop.wav" pop
}

ALL=(music coin door hit break shoot success fail click pop)
names=("$@")
if ((${#names[@]} == 0)); then
    names=("${ALL[@]}")
fi
for name in "${names[@]}"; do
    if [[ " ${ALL[*]} " != *" $name "* ]]; then
        echo "make-sounds: unknown sound '$name'; the sounds are: ${ALL[*]}" >&2
        exit 1
    fi
done

mkdir -p "$out"
for name in "${names[@]}"; do
    "make_$name"
    printf '%-12s %8d bytes  %6.3f s\n' "$name.wav" "$(stat -c %s "$out/$name.wav")" \
        "$(sox --i -D "$out/$name.wav")"
done
