#!/usr/bin/python3
# A pattern's MIDI file as a DAW reads it, through python3-mido (the reader
# many Linux MIDI tools are built on): a track named for the pattern, 4/4
# with the standard 24 clocks a click and 8 32nds a quarter note, the tempo,
# and every note a note of some length, also where two drums share a key;
# a rolled step's repeats as notes of their own.
#
# Usage: check-midi-export.py RENDERER FOLDER
import subprocess
import sys
from pathlib import Path

import mido

renderer, folder = sys.argv[1], Path(sys.argv[2])
folder.mkdir(parents=True, exist_ok=True)
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def export(name, extra):
    midi = folder / (name + ".mid")
    run = subprocess.run([renderer, "-q", "-o", str(folder / (name + ".wav")), "--export-midi", str(midi)] + extra,
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{name}: the renderer failed ({run.returncode}): {run.stdout}{run.stderr}")
    return mido.MidiFile(str(midi))


def notes_of(track):
    """(key, velocity, start, end) of every note, in absolute ticks."""
    now, open_notes, notes = 0, {}, []
    for message in track:
        now += message.time
        if message.type == "note_on" and message.velocity > 0:
            check(message.note not in open_notes, f"a second note-on of key {message.note} at tick {now} before its note-off")
            open_notes[message.note] = (message.velocity, now)
        elif message.type == "note_off" or (message.type == "note_on" and message.velocity == 0):
            check(message.note in open_notes, f"a note-off of key {message.note} at tick {now} with no note on")
            velocity, start = open_notes.pop(message.note, (0, now))
            notes.append((message.note, velocity, start, now))
    check(not open_notes, f"notes never ended: {sorted(open_notes)}")
    return sorted(notes, key=lambda n: (n[2], n[0]))


# Factory pattern 3 at 97.3 BPM, two bars.
song = export("factory", ["--pattern", "3", "--bars", "2", "--tempo", "97.3", "--seed", "1"])
check(song.type in (0, 1) and len(song.tracks) == 1, f"one track (type {song.type}, {len(song.tracks)} tracks)")
check(song.ticks_per_beat == 1200, f"1200 ticks a quarter note, not {song.ticks_per_beat}")
track = song.tracks[0]
names = [m.name for m in track if m.type == "track_name"]
check(names == ["Tamborix pattern 3"], f"the track's name: {names}")
signatures = [m for m in track if m.type == "time_signature"]
check(len(signatures) == 1, f"one time signature, not {len(signatures)}")
if signatures:
    s = signatures[0]
    check((s.numerator, s.denominator, s.clocks_per_click, s.notated_32nd_notes_per_beat) == (4, 4, 24, 8),
          f"4/4, 24 clocks a click, 8 32nds a quarter: {s}")
tempos = [m.tempo for m in track if m.type == "set_tempo"]
check(len(tempos) == 1 and abs(mido.tempo2bpm(tempos[0]) - 97.3) < 0.001, f"the tempo: {tempos}")
notes = notes_of(track)
check(len(notes) > 8, f"the pattern's notes: {len(notes)}")
check(all(end > start for _, _, start, end in notes), "a note of no length")
check(all(end <= 2 * 4 * 1200 for _, _, _, end in notes), "a note past the two bars")
check(sum(m.time for m in track) == 2 * 4 * 1200, "the track ends where the bars do")

# Kick and snare on one key, both on the first step of a bar (the kick at
# 100, the snare at 120): one note, at the louder velocity, lasting until
# the next hit on that key.
bank = folder / "shared-key.tamborixpatterns"
bank.write_text('<Patterns><Pattern number="1" length="8" step="1/8" swing="50" next="1">'
                '<Row drum="kick" steps="100 . . . 100 . . ."/><Row drum="snare" steps="120 . . . . . 60 ."/>'
                '</Pattern></Patterns>')
shared = export("shared-key", ["--pattern", "1", "--bars", "1", "--patterns", str(bank), "--keys", "gm", "--key", "snare=36"])
shared_notes = notes_of(shared.tracks[0])
check([(n[0], n[1], n[2], n[3]) for n in shared_notes] == [(36, 120, 0, 2400), (36, 100, 2400, 3600), (36, 60, 3600, 4800)],
      f"the shared key's notes: {shared_notes}")

# A rolled step: a 1/16 rolled three times is three 1/48 notes (100 ticks
# apart), fading ones step down.
rolled = folder / "rolled.tamborixpatterns"
rolled.write_text('<Patterns><Pattern number="1" length="4" step="1/16" swing="50" next="1">'
                  '<Row drum="hihat" steps="90r3 . 120r2f ."/></Pattern></Patterns>')
roll = export("rolled", ["--pattern", "1", "--bars", "1", "--patterns", str(rolled), "--keys", "gm"])
roll_notes = [(n[0], n[1], n[2]) for n in notes_of(roll.tracks[0])][:5]
check(roll_notes == [(42, 90, 0), (42, 90, 100), (42, 90, 200), (42, 120, 600), (42, 60, 750)], f"the rolled notes: {roll_notes}")

# A 1/32 rolled four times repeats every 37.5 of the pattern's ticks: the
# file takes twice as many a quarter note, and every repeat is on one.
fine = folder / "fine.tamborixpatterns"
fine.write_text('<Patterns><Pattern number="1" length="8" step="1/32"><Row drum="hihat" steps="90r4"/></Pattern></Patterns>')
fine_song = export("fine", ["--pattern", "1", "--bars", "1", "--patterns", str(fine), "--keys", "gm"])
check(fine_song.ticks_per_beat == 2400, f"2400 ticks a quarter note for 1/32 rolled 4 times, not {fine_song.ticks_per_beat}")
fine_notes = [n[2] for n in notes_of(fine_song.tracks[0])][:5]
check(fine_notes == [0, 75, 150, 225, 2400], f"the fine roll's notes: {fine_notes}")

for failure in failures:
    print("FAIL:", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
