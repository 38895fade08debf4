#include "main/keyboard_sound.h"

#include "core/app_context.h"
#include "core/owned_fd.h"
#include "core/page_calls.h"
#include "core/replace_file.h"
#include "core/threads.h"
#include "core/windows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

extern const unsigned char keyboard_player_js[];
extern const std::size_t keyboard_player_js_size;

namespace {

std::string base64(const std::string& bytes) {
    static const char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16 |
                     unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                     unsigned(static_cast<unsigned char>(bytes[i + 2]));
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    if (std::size_t rest = bytes.size() - i) {
        unsigned v = unsigned(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) v |= unsigned(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += rest == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string json_text(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

SampleRefused refused(SampleRefusal kind, std::string reason) {
    return {kind, std::move(reason)};
}

} // namespace

bool looks_like_audio(std::string_view bytes) {
    auto at = [&bytes](std::size_t offset, std::string_view tag) {
        return bytes.size() >= offset + tag.size() && bytes.substr(offset, tag.size()) == tag;
    };
    auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (at(0, "RIFF") && at(8, "WAVE")) return true;
    if (at(0, "ID3") || at(0, "fLaC") || at(0, "OggS") || at(4, "ftyp")) return true;
    // An MPEG audio frame (MP3) or an ADTS frame (AAC): eleven set bits, then a valid layer.
    if (bytes.size() >= 2 && byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0) {
        unsigned version = (byte(1) >> 3) & 3, layer = (byte(1) >> 1) & 3;
        if (version != 1 && layer != 0) return true; // MPEG audio
        if ((byte(1) & 0xF6) == 0xF0) return true;   // ADTS
    }
    return false;
}

std::string own_sample_setting(const std::string& file_name) {
    return keyboard_preset(file_name) ? "./" + file_name : file_name;
}

const std::string& keyboard_player_script() {
    static const std::string script(reinterpret_cast<const char*>(keyboard_player_js),
                                    keyboard_player_js_size);
    return script;
}

std::string sample_media_type(const std::string& name) {
    auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
        return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c);
    });
    if (ext == "flac") return "audio/flac";
    if (ext == "mp3") return "audio/mpeg";
    if (ext == "m4a" || ext == "aac") return "audio/mp4";
    if (ext == "ogg") return "audio/ogg";
    return "audio/wav";
}

std::optional<std::string> keyboard_sample_url(const std::filesystem::path& dir,
                                               const std::string& name) {
    std::ifstream in(dir / keyboard_sample_name, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return "data:" + sample_media_type(name) + ";base64," + base64(bytes);
}

const char* sample_refusal_text(SampleRefusal kind) {
    switch (kind) {
    case SampleRefusal::TooLarge:
        return "That file couldn\u2019t be used. Pick an audio file under 8 MB.";
    case SampleRefusal::NotAudio:
        return "That file isn\u2019t a sound Quillory can play. Pick a WAV, MP3, M4A, AAC, Ogg or "
               "FLAC file.";
    case SampleRefusal::Unreadable:
        return "That file couldn\u2019t be read. Pick another audio file.";
    case SampleRefusal::NotStored:
        break;
    }
    return "The sound couldn\u2019t be saved in Quillory\u2019s folder. Try again.";
}

std::optional<SampleRefused> store_keyboard_sample(const std::filesystem::path& from,
                                                   const std::filesystem::path& dir) {
    // Not blocking on open: a FIFO swapped in after any check would otherwise wait for a writer.
    Fd src(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (src.fd < 0)
        return refused(SampleRefusal::Unreadable, "cannot open the file: " + error_text(errno));
    struct stat st {};
    if (::fstat(src.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return refused(SampleRefusal::Unreadable, "not a regular file");
    if (std::uintmax_t(st.st_size) > keyboard_sample_limit)
        return refused(SampleRefusal::TooLarge, "larger than 8 MiB");
    // At most one byte past the limit, so a file that grows meanwhile is still caught.
    std::string bytes;
    std::vector<char> chunk(64 * 1024);
    while (bytes.size() <= keyboard_sample_limit) {
        std::size_t want =
            std::min<std::size_t>(chunk.size(), keyboard_sample_limit + 1 - bytes.size());
        ssize_t n = ::read(src.fd, chunk.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return refused(SampleRefusal::Unreadable, "cannot read the file: " + error_text(errno));
        if (n == 0) break;
        bytes.append(chunk.data(), std::size_t(n));
    }
    if (bytes.size() > keyboard_sample_limit)
        return refused(SampleRefusal::TooLarge, "larger than 8 MiB");
    if (!looks_like_audio(bytes))
        return refused(SampleRefusal::NotAudio, "not a sound file the player can decode");

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return refused(SampleRefusal::NotStored, "cannot make the data folder: " + ec.message());
    // Whole or not at all: a temporary of this copy's own beside the old sample, renamed over it.
    if (auto error = replace_file(dir, keyboard_sample_name, bytes))
        return refused(SampleRefusal::NotStored, "cannot write the copy: " + *error);
    return std::nullopt;
}

void pick_keyboard_sound(App& app) {
    shell::FileChoice choice{"Choose a keyboard sound",
                             "Audio",
                             {"wav", "mp3", "m4a", "aac", "ogg", "flac"},
                             panel_label};
    std::optional<std::string> chosen = app.shell.choose_file(choice);
    if (!chosen) return;
    std::filesystem::path from(*chosen);
    std::string name = from.filename().string();
    // The name travels in settings.json and to the page as JSON text, which needs valid UTF-8.
    name = nlohmann::json::parse(json_text(name)).get<std::string>();

    std::optional<SampleRefused> refusal;
    {
        // Two choosers confirmed together: the sample, its name and the player's preview are one
        // step each, so the one that finishes last wins whole.
        static std::mutex one_choice_at_a_time;
        std::lock_guard order(one_choice_at_a_time);
        refusal = store_keyboard_sample(from, app.shared->dir);
        if (!refusal) {
            std::optional<std::string> url = keyboard_sample_url(app.shared->dir, name);
            {
                std::lock_guard lock(app.shared->host_lock);
                app.shared->host.prefs.keyboard = own_sample_setting(name);
                save_prefs(*app.shared, app.shared->host.prefs);
            }
            if (url && app.shell.window_exists(cat_label))
                send(app, keyboard_calls::try_sample(*url));
            return;
        }
    }
    app.shell.message_box_until_closed(product_name, sample_refusal_text(refusal->kind),
                                       panel_label);
}

void start_pick_keyboard_sound(App& app) {
    start_thread([&app] { pick_keyboard_sound(app); }).detach();
}
