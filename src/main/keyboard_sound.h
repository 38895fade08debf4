// Keyboard sounds: the player the cat window gets, the user's own sample in the data folder, and
// choosing that sample.
#pragma once

#include "core/app.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The stored copy of the user's own sample, in the data folder, and its size limit (exactly
// 8 MiB is allowed).
inline constexpr const char* keyboard_sample_name = "keyboard-sample";
inline constexpr std::uintmax_t keyboard_sample_limit = 8u * 1024 * 1024;

// Why a chosen file was not stored, each told to the user in its own words.
enum class SampleRefusal { TooLarge, NotAudio, Unreadable, NotStored };

struct SampleRefused {
    SampleRefusal kind;
    std::string reason; // what exactly went wrong
};

// The message the user sees when a file is refused.
const char* sample_refusal_text(SampleRefusal kind);

// What `keyboard` holds for the user's own sample chosen from the file `file_name`: the name
// itself, with "./" before a name that begins as a preset's setting does ("builtin:"), which it
// would otherwise be taken for.
std::string own_sample_setting(const std::string& file_name);

// The player `__kb`, a script that runs in the cat window before the page's own.
const std::string& keyboard_player_script();

// The media type of a sample from its file name's extension (any letter case).
std::string sample_media_type(const std::string& name);

// The stored sample as a "data:" URL typed after `name`, or nothing when it cannot be read.
std::optional<std::string> keyboard_sample_url(const std::filesystem::path& dir,
                                               const std::string& name);

// Whether `bytes` begin like a sound file the player can decode: WAV, MP3, AAC (ADTS or MP4),
// Ogg or FLAC.
bool looks_like_audio(std::string_view bytes);

// Copies `from`, a regular file of at most keyboard_sample_limit bytes, over the stored sample.
// Refuses what does not look like audio (looks_like_audio). Reads at most one byte past the limit,
// whatever the file does meanwhile, and replaces the old sample only once the new one is whole.
// Returns why on failure.
std::optional<SampleRefused> store_keyboard_sample(const std::filesystem::path& from,
                                                   const std::filesystem::path& dir);

// Lets the user choose a sound file, stores it as the sample, names it in `keyboard` and plays it
// once in the cat window; a file that cannot be used is refused with a message, and nothing
// changes. Waits for the dialogs: run it on a thread of its own (start_pick_keyboard_sound).
void pick_keyboard_sound(App& app);

// Runs pick_keyboard_sound on a thread of its own and returns at once.
void start_pick_keyboard_sound(App& app);
