/*
 * Holds a table of literal rows, one per parameter, giving the identifier, the display name, the
 * value type and the range that a parameter is expected to have. Each row fills an Expected by
 * position, so the field order of the struct and the column order of the table must change
 * together. The position of a row carries meaning too: originalParameterCount marks off the
 * leading rows, which end at GLOBAL_SATURATION_LEVEL, so KICK_PAN sits at index 42. A row inserted
 * above that point would push an original one out of the leading 42. The table is inline const, so
 * several test sources can include it and share one definition.
 */
#pragma once

// The parameters as a host must see them, in host order: the 42 sound
// settings, then the four pans and the four velocity amounts that came after
// them, the low cuts, the sequencer's two, the timbre settings, and the four
// later drums' settings, pans and velocity amounts. Kept apart from
// the code that defines them, so that a change there has to be made here too.
struct Expected
{
    // The key a parameter is looked up by; the effects tests pass the same strings, such as
    // "GLOBAL_DELAY", to setParameter. It points at a string literal, which lives for the whole
    // run, so nothing has to free it. Compare it by its characters, since equal text elsewhere may
    // sit at another address.
    const char* id;
    // The readable label, written out in full because it can't be derived from the id by a rule:
    // WOOD_CUTOFF is "Wood Filter Cutoff", GLOBAL_RES is "Global Filter Resonance", and HIHAT
    // becomes "HiHat" while OPENHAT becomes "Open Hat".
    const char* name;
    // Set for whole-number settings such as notes, echo counts and the pattern number. It has to
    // be stated because a step of 1 doesn't imply it: KICK_DRIVE and GLOBAL_CUTOFF also move in
    // steps of 1 but are false here. The limits and default of an integer row are still written as
    // floats.
    bool isInt;
    // Five floats in a row, so two swapped values would still compile. The default is in the
    // parameter's own units, not normalised to 0..1, and lies within min and max, sometimes on a
    // limit, as with WOOD_CUTOFF at 7500. Skew 1 is linear; read as JUCE's NormalisableRange does,
    // the normalised position is ((value - min) / (max - min)) ^ skew, so a skew below 1 gives low
    // values more of the travel. KICK_LEVEL at its default 0.5 with skew 0.4 sits at 0.5 ^ 0.4,
    // about 0.76, and half travel gives 0.5 ^ 2.5, about 0.18.
    float min, max, step, skew, defaultValue;
    // Comes last and has a default so that rows may stop after eight values. Only PATTERN_PLAY
    // gives a ninth; it leaves isInt false and describes the switch as the range 0 to 1 in steps
    // of 1, starting at 0. A field added ahead of this one would take over that ninth value.
    bool isBool = false; // off or on
};

// Host order: kick, snare, hi-hat, wood block, global effects, pans,
// velocity amounts, low cuts, the sequencer, the drums' timbre settings;
// then the later drums (clap, open hat, toms, cymbal) and their pans and
// velocity amounts.
inline const Expected expectedParameters[] = {
    { "KICK_DECAY", "Kick Decay", false, 0.01f, 1.0f, 0.01f, 1.0f, 0.25f },
    { "KICK_SHAPE", "Kick Shape", false, 1.0f, 5.0f, 0.1f, 1.0f, 1.0f },
    { "KICK_LEVEL", "Kick Level", false, 0.0f, 1.0f, 0.01f, 0.4f, 0.5f },
    { "KICK_DRIVE", "Kick Drive", false, 1.0f, 10.0f, 1.0f, 1.0f, 1.0f },
    { "KICK_NOISE", "Kick Noise", false, 0.0f, 0.25f, 0.00001f, 0.2f, 0.01f },
    { "KICK_NOTE", "Kick Note", true, 24.0f, 36.0f, 1.0f, 1.0f, 33.0f },
    { "KICK_IMPACT", "Kick Impact", false, 0.0001f, 1.0f, 0.0001f, 0.25f, 0.05f },
    { "KICK_FM", "Kick FM", false, 0.0f, 1.0f, 0.001f, 0.25f, 0.5f },
    { "SNARE_DECAY", "Snare Decay", false, 0.01f, 0.5f, 0.01f, 1.0f, 0.25f },
    { "SNARE_SHAPE", "Snare Shape", false, 1.0f, 5.0f, 0.1f, 1.0f, 1.0f },
    { "SNARE_LEVEL", "Snare Level", false, 0.0f, 1.0f, 0.01f, 0.4f, 0.3f },
    { "SNARE_DRIVE", "Snare Drive", false, 1.0f, 10.0f, 1.0f, 1.0f, 2.0f },
    { "SNARE_NOISE", "Snare Noise", false, 0.0f, 0.25f, 0.00001f, 0.2f, 0.01f },
    { "SNARE_REVERB", "Snare Reverb", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.3f },
    { "SNARE_REVERB_SIZE", "Snare Reverb Size", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.3f },
    { "SNARE_GATE_THRESHOLD", "Snare Gate Threshold", false, -50.0f, -1.0f, 0.1f, 0.3f, -40.0f },
    { "SNARE_NOTE", "Snare Note", true, 36.0f, 48.0f, 1.0f, 1.0f, 45.0f },
    { "SNARE_IMPACT", "Snare Impact", false, 0.0001f, 1.0f, 0.0001f, 0.25f, 0.05f },
    { "SNARE_FM", "Snare FM", false, 0.0f, 1.0f, 0.001f, 0.25f, 0.5f },
    { "HIHAT_DECAY", "HiHat Decay", false, 0.01f, 1.0f, 0.01f, 1.0f, 0.15f },
    { "HIHAT_LEVEL", "HiHat Level", false, 0.0f, 1.0f, 0.01f, 0.4f, 0.6f },
    { "HIHAT_SHAPE", "HiHat Shape", false, 1.0f, 5.0f, 0.1f, 1.0f, 2.0f },
    { "HIHAT_DRIVE", "HiHat Drive", false, 1.0f, 10.0f, 1.0f, 1.0f, 1.0f },
    { "HIHAT_NOISE", "HiHat Noise", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.8f },
    { "HIHAT_DELAY", "HiHat Delay", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "HIHAT_DELAY_LEVEL", "HiHat Delay Level", false, 0.0f, 1.0f, 0.01f, 0.4f, 0.0f },
    { "HIHAT_DELAY_FEEDBACK", "HiHat Delay Feedback", true, 0.0f, 10.0f, 1.0f, 1.0f, 1.0f },
    { "WOOD_DECAY", "Wood Decay", false, 0.01f, 0.5f, 0.01f, 1.0f, 0.25f },
    { "WOOD_SHAPE", "Wood Shape", false, 1.0f, 5.0f, 0.1f, 1.0f, 1.0f },
    { "WOOD_LEVEL", "Wood Level", false, 0.0f, 1.0f, 0.01f, 0.4f, 0.3f },
    { "WOOD_CUTOFF", "Wood Filter Cutoff", false, 10.0f, 7500.0f, 10.0f, 0.3f, 7500.0f },
    { "WOOD_FM_RATIO_M1", "Wood FM Ratio M1", false, 0.5f, 16.0f, 0.5f, 1.0f, 5.0f },
    { "WOOD_FM_RATIO_M2", "Wood FM Ratio M2", false, 0.5f, 16.0f, 0.5f, 1.0f, 0.5f },
    { "WOOD_REVERB", "Wood Reverb", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.3f },
    { "WOOD_REVERB_SIZE", "Wood Reverb Size", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.3f },
    { "WOOD_NOTE", "Wood Note", true, 60.0f, 72.0f, 1.0f, 1.0f, 60.0f },
    { "GLOBAL_DELAY", "Global Delay", false, 0.0f, 1.0f, 0.01f, 0.4f, 0.0f },
    { "GLOBAL_DELAY_LEVEL", "Global Delay Level", false, 0.0f, 1.0f, 0.01f, 0.3f, 0.0f },
    { "GLOBAL_DELAY_FEEDBACK", "Global Delay Feedback", true, 0.0f, 10.0f, 1.0f, 1.0f, 1.0f },
    { "GLOBAL_CUTOFF", "Global Filter Cutoff", false, 1.0f, 20000.0f, 1.0f, 0.3f, 20000.0f },
    { "GLOBAL_RES", "Global Filter Resonance", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "GLOBAL_SATURATION_LEVEL", "Global Saturation", false, 0.0f, 1.0f, 0.01f, 0.4f, 0.0f },
    { "KICK_PAN", "Kick Pan", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "SNARE_PAN", "Snare Pan", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "HIHAT_PAN", "HiHat Pan", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "WOOD_PAN", "Wood Pan", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "KICK_VELOCITY", "Kick Velocity", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "SNARE_VELOCITY", "Snare Velocity", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "HIHAT_VELOCITY", "HiHat Velocity", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "WOOD_VELOCITY", "Wood Velocity", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "KICK_LOW_CUT", "Kick Low Cut", false, 9.0f, 60.0f, 1.0f, 1.0f, 9.0f },
    { "WOOD_LOW_CUT", "Wood Low Cut", false, 9.0f, 60.0f, 1.0f, 1.0f, 9.0f },
    { "PATTERN_PLAY", "Pattern Play", false, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, true },
    { "PATTERN", "Pattern", true, 1.0f, 16.0f, 1.0f, 1.0f, 1.0f },
    { "KICK_BODY", "Kick Body", false, 29.0f, 80.0f, 0.5f, 1.0f, 29.0f },
    { "KICK_START", "Kick Start", false, 0.0f, 24.0f, 0.1f, 1.0f, 0.0f },
    { "KICK_CLICK", "Kick Click", false, 0.0f, 1.0f, 0.01f, 0.5f, 0.0f },
    { "SNARE_TONE", "Snare Tone", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "HIHAT_TONE", "HiHat Tone", false, 0.0f, 1.0f, 0.01f, 1.0f, 1.0f },
    { "WOOD_ATTACK", "Wood Attack", false, 0.0005f, 0.1f, 0.0001f, 0.4f, 0.05f },
    { "WOOD_PITCH", "Wood Pitch", false, 0.0f, 30.0f, 0.1f, 1.0f, 0.0f },
    { "WOOD_BODY", "Wood Body", false, 0.0f, 1.0f, 0.01f, 1.0f, 1.0f },
    { "CLAP_LEVEL", "Clap Level", false, 0.0f, 1.0f, 0.01f, 0.4f, 0.3f },
    { "CLAP_BURSTS", "Clap Bursts", true, 1.0f, 6.0f, 1.0f, 1.0f, 4.0f },
    { "CLAP_SPREAD", "Clap Spread", false, 0.002f, 0.03f, 0.0005f, 1.0f, 0.01f },
    { "CLAP_BAND", "Clap Band", false, 400.0f, 4000.0f, 1.0f, 0.4f, 1000.0f },
    { "CLAP_TAIL", "Clap Tail", false, 0.02f, 0.5f, 0.001f, 0.5f, 0.1f },
    { "CLAP_ROOM", "Clap Room", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.25f },
    { "OPENHAT_DECAY", "Open Hat Decay", false, 0.05f, 1.0f, 0.01f, 1.0f, 0.55f },
    { "OPENHAT_LEVEL", "Open Hat Level", false, 0.0f, 1.0f, 0.01f, 0.4f, 0.5f },
    { "OPENHAT_SHAPE", "Open Hat Shape", false, 1.0f, 5.0f, 0.1f, 1.0f, 1.4f },
    { "OPENHAT_DRIVE", "Open Hat Drive", false, 1.0f, 10.0f, 1.0f, 1.0f, 1.0f },
    { "OPENHAT_NOISE", "Open Hat Noise", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.8f },
    { "OPENHAT_DELAY", "Open Hat Delay", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "OPENHAT_DELAY_LEVEL", "Open Hat Delay Level", false, 0.0f, 1.0f, 0.01f, 0.4f, 0.0f },
    { "OPENHAT_DELAY_FEEDBACK", "Open Hat Delay Feedback", true, 0.0f, 10.0f, 1.0f, 1.0f, 1.0f },
    { "OPENHAT_TONE", "Open Hat Tone", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.85f },
    { "TOM_LEVEL", "Tom Level", false, 0.0f, 1.0f, 0.01f, 0.4f, 0.3f },
    { "TOM_PITCH", "Tom Pitch", false, 60.0f, 300.0f, 0.1f, 0.5f, 135.0f },
    { "TOM_SPREAD", "Tom Spread", false, 1.05f, 2.0f, 0.01f, 1.0f, 1.45f },
    { "TOM_DECAY", "Tom Decay", false, 0.05f, 1.0f, 0.001f, 0.5f, 0.13f },
    { "TOM_BEND", "Tom Bend", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.35f },
    { "TOM_NOISE", "Tom Noise", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.15f },
    { "CYMBAL_LEVEL", "Cymbal Level", false, 0.0f, 1.0f, 0.01f, 0.4f, 0.6f },
    { "CYMBAL_PARTIALS", "Cymbal Partials", true, 2.0f, 6.0f, 1.0f, 1.0f, 6.0f },
    { "CYMBAL_TUNE", "Cymbal Tune", false, 0.5f, 2.0f, 0.01f, 1.0f, 1.0f },
    { "CYMBAL_DECAY", "Cymbal Decay", false, 0.05f, 3.0f, 0.001f, 0.5f, 1.2f },
    { "CYMBAL_TONE", "Cymbal Tone", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.5f },
    { "CLAP_PAN", "Clap Pan", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "OPENHAT_PAN", "Open Hat Pan", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "TOM_PAN", "Tom Pan", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "CYMBAL_PAN", "Cymbal Pan", false, -1.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "CLAP_VELOCITY", "Clap Velocity", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "OPENHAT_VELOCITY", "Open Hat Velocity", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "TOM_VELOCITY", "Tom Velocity", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
    { "CYMBAL_VELOCITY", "Cymbal Velocity", false, 0.0f, 1.0f, 0.01f, 1.0f, 0.0f },
};

// How many of them there were before the pans: old states and sessions
// hold these.
inline constexpr size_t originalParameterCount = 42;
