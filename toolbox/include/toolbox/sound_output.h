// The audio device behind the Sound Manager's channels, and the headless output that
// tests listen to.
//
// The device opens with the first channel and closes with the last one, as 44100 Hz,
// stereo, signed 16-bit samples. Three kinds:
// - sdl (the default): SDL2 audio with the driver SDL picks (SDL_AUDIODRIVER chooses one,
//   "disk" writes the samples to SDL_DISKAUDIOFILE, "dummy" plays to nowhere). When it
//   cannot open, channels cannot be made (notEnoughHardwareErr).
// - headless: consumes samples as the toolbox clock (clock.h) advances, so a test that
//   installs a ManualClock decides when sound plays; it can keep what it consumed.
// - none: no device at all; every SndNewChannel fails.
// The environment variable OSTREL_SOUND_OUTPUT ("sdl", "headless" or "none") sets the
// kind at start-up; SetSoundOutputKind changes it for the next device opened. On Windows
// the default kind plays through waveOut instead of SDL ("waveout" names it there).
// OSTREL_SOUND_CAPTURE, a file path, makes headless devices also write what they consume
// to that file: raw interleaved stereo, signed 16-bit little-endian, 44100 Hz, the file
// made anew by the process's first headless device and added to by later ones.
#pragma once

#include <toolbox/types.h>

#include <vector>

enum class SoundOutputKind { sdl, headless, none };

inline constexpr int kSoundOutputRate = 44100; // device frames per second
inline constexpr int kSoundOutputChannels = 2; // interleaved left, right

// The kind the next device opens with.
TOOLBOX_API void SetSoundOutputKind(SoundOutputKind kind);
TOOLBOX_API SoundOutputKind GetSoundOutputKind();
// Whether a device is open now (some channel exists).
TOOLBOX_API bool SoundOutputIsOpen();

// Headless output: starts keeping the samples headless devices consume from now on
// (dropping any kept); what is kept survives the device's closing.
TOOLBOX_API void StartHeadlessSoundCapture();
// The samples kept since the start (interleaved stereo), and stops keeping them.
TOOLBOX_API std::vector<SInt16> TakeHeadlessSoundCapture();
// Returns once the headless output has consumed every frame up to the clock's present
// time and the completion routines that posted meanwhile have run. Nothing without a
// headless device.
TOOLBOX_API void SyncHeadlessSoundOutput();
