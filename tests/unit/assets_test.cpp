/*
 * Tests asset lookup and serving over tables built in memory, then the pack_assets tool and the
 * table it generates. FixtureTable compresses and sorts test assets into an AssetTable whose
 * entries point into its own strings. The serve_asset cases cover path cleanup, fallback to the
 * cat page, content types, percent-decoding, decompression failures and climbing paths, while the
 * asset_bytes cases cover exact-key lookup. The AssetPack tests run the built tool in a
 * per-process temporary folder and read its output back with parse_generated, so packed tables go
 * through the same lookups. Tests that need the build's products skip when those are absent.
 */
#include "core/assets.h"
#include "text_file.h"

#include <brotli/encode.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// run passes this to posix_spawn so the packer inherits the test's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Compresses at quality 5 into a buffer of the largest size brotli can produce for this input,
// then shrinks it to the size actually written; a failure is recorded by EXPECT_TRUE and the test
// goes on.
std::string brotli(std::string_view bytes) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
    std::size_t size = out.size();
    bool ok = BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                    reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                    reinterpret_cast<std::uint8_t*>(out.data()));
    EXPECT_TRUE(ok);
    out.resize(size);
    return out;
}

// One asset as it sits in the table: `stored` is what the table holds (normally compressed).
struct StoredAsset {
    std::string key;
    std::string stored;
};

StoredAsset packed(std::string key, std::string_view bytes) {
    return {std::move(key), brotli(bytes)};
}

// A table over assets it owns; not copyable, because the entries point into it.
struct FixtureTable {
    std::vector<StoredAsset> assets;
    std::vector<AssetEntry> entries;
    AssetTable table;

    // Sorting by key gives the byte order that lookups need for binary search. entries is filled
    // only after assets stops changing, since each entry points into a string of assets.
    explicit FixtureTable(std::vector<StoredAsset> list) : assets(std::move(list)) {
        std::sort(assets.begin(), assets.end(),
                  [](const StoredAsset& a, const StoredAsset& b) { return a.key < b.key; });
        for (const StoredAsset& asset : assets)
            entries.push_back({asset.key,
                               reinterpret_cast<const unsigned char*>(asset.stored.data()),
                               asset.stored.size()});
        table.entries = entries;
    }
    // A copy would hold entries pointing into the source's strings; copying is deleted, and the
    // fixture() lambda can still return one because a returned prvalue is built in place.
    FixtureTable(const FixtureTable&) = delete;
    FixtureTable& operator=(const FixtureTable&) = delete;
};

const std::string cat_page = "<!doctype html><title>cat</title>";
const std::string embedded_cat_page = "<!doctype html><title>embedded cat</title>";
const std::string embed_js = "parent.postMessage({type: 'embed'}, '*');";
const std::string panel_page = "<!doctype html><title>panel</title>";
const std::string webp = "RIFF\x24\x00\x00\x00WEBPVP8L\x18\x00\x00\x00\x2f\x00"s;
const std::string wav = "RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"s;
const std::string mp3_id3 = "ID3\x04\x00\x00\x00\x00\x00\x23TSSE"s;
const std::string mp3_bare = "\xFF\xFB\x90\x64\x00\x00\x00\x00"s;
const std::string mp3_mpeg2 = "\xFF\xF3\x48\xC4\x00"s;
const std::string png = "\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR"s;
const std::string plain_text = "plain words, no signature";
const std::string credits = "Keyboard recordings by the team.";
const std::string presets = R"({"presets":["classic","crisp"]})";
// Stored as is, never passed through brotli, so any lookup of it fails to decompress.
const std::string corrupt = "\x1B\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF not brotli"s;

// Keys that the percent-decoding cases below must reach, stored with their own key as body.
const std::vector<std::string> decoded_keys = {
    "/a b.txt",
    "/caf\xC3\xA9.txt",
    "/100%.txt",
    "/50%zz.txt",
    "/%4.txt",
    "/caf\xEF\xBF\xBD.txt",
    "/x\xEF\xBF\xBDy.txt",
    "/\xEF\xBF\xBD\xEF\xBF\xBD.txt",
    "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt",
    "/\xEF\xBF\xBD.txt",
    "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt",
    "/\xF0\x9F\x90\x88.txt",
};

// Built once, on first use, and shared by every test below; the const strings above are
// initialised before any test runs, so the lambda can read them.
const FixtureTable& fixture() {
    static const FixtureTable table = [] {
        std::vector<StoredAsset> list = {
            packed("/index.html", cat_page),
            packed("/cat/index.html", embedded_cat_page),
            packed("/cat/embed.js", embed_js),
            packed("/panel.html", panel_page),
            packed("/mark.webp", webp),
            packed("/sounds/classic/1.wav", wav),
            packed("/nono.mp3", mp3_id3),
            packed("/bare.mp3", mp3_bare),
            packed("/sounds/LICENSE.txt", credits),
            packed("/sounds/index.json", presets),
            // Extension fallbacks need content without a signature.
            packed("/data.bin", plain_text),
            packed("/favicon.ico", plain_text),
            packed("/clip.mp4", plain_text),
            packed("/note.rtf", plain_text),
            packed("/thing.xyz", plain_text),
            packed("/noext", plain_text),
            // Signatures decide before the fallbacks, but never before a fixed type.
            packed("/photo.bin", png),
            packed("/clip2.mp4", mp3_mpeg2),
            packed("/wave.txt", wav),
            packed("/wave.JSON", wav),
            {"/corrupt.js", corrupt},
        };
        // Each percent-decoding case expects the body to equal the decoded path, which confirms
        // which key it reached.
        for (const std::string& key : decoded_keys)
            list.push_back(packed(key, key));
        // A prvalue, so it is constructed directly in the static even though FixtureTable can be
        // neither copied nor moved.
        return FixtureTable(std::move(list));
    }();
    return table;
}

struct ServeCase {
    std::string path;
    std::string type;
    std::string body;
};

// Google Test calls this to show a parameter in messages; printing only the path keeps binary
// bodies out of the output.
void PrintTo(const ServeCase& c, std::ostream* os) {
    *os << '"' << c.path << '"';
}

class ServeAsset : public testing::TestWithParam<ServeCase> {};

// Every case here is either a hit or a fall back to the cat page, so all expect status 200.
TEST_P(ServeAsset, AnswersWithTheExpectedAssetAndType) {
    const ServeCase& c = GetParam();
    AssetResponse response = serve_asset(fixture().table, c.path);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.content_type, c.type);
    EXPECT_EQ(response.body, c.body);
}

// Per these cases: "" and "/" reach /index.html, the query and fragment are cut off, "/cat" and
// "/cat/" reach "/cat/index.html", "/panel" gains ".html", and a doubled "/" inside still finds
// "/cat/embed.js".
INSTANTIATE_TEST_SUITE_P(
    ServeLookup, ServeAsset,
    testing::Values(
        ServeCase{"/", "text/html", cat_page}, ServeCase{"", "text/html", cat_page},
        ServeCase{"/index.html", "text/html", cat_page},
        ServeCase{"/index.html?x=1#top", "text/html", cat_page},
        ServeCase{"/cat/embed.js?v=4", "text/javascript", embed_js},
        ServeCase{"/cat/embed.js#v=4", "text/javascript", embed_js},
        ServeCase{"/cat/", "text/html", embedded_cat_page},
        ServeCase{"/cat", "text/html", embedded_cat_page},
        ServeCase{"/cat/index", "text/html", embedded_cat_page},
        ServeCase{"/cat//embed.js", "text/javascript", embed_js},
        ServeCase{"/panel", "text/html", panel_page}, ServeCase{"/panel/", "text/html", panel_page},
        ServeCase{"/panel.html", "text/html", panel_page},
        // A miss gets the cat page, typed after the name that was asked for.
        ServeCase{"/nothing.js", "text/javascript", cat_page},
        ServeCase{"/nothing", "text/html", cat_page},
        ServeCase{"/nothing.mp3", "text/html", cat_page},
        // A name without "." is its own extension.
        ServeCase{"/css", "text/css", cat_page},
        // Keys match case-sensitively; the extension does not.
        ServeCase{"/CAT/EMBED.JS", "text/javascript", cat_page},
        ServeCase{"/Panel", "text/html", cat_page}, ServeCase{"/Index.html", "text/html", cat_page},
        // Only one trailing "/" is dropped.
        ServeCase{"/panel//", "text/html", cat_page}, ServeCase{"//", "text/html", cat_page}),
    [](const testing::TestParamInfo<ServeCase>& info) {
        // Test names may hold only letters, digits and underscores, so the paths cannot name
        // cases; the index does, and PrintTo shows the path.
        return "case" + std::to_string(info.index);
    });

// Fixed types come from extensions such as ".txt" or ".json", matched in any case, and beat the
// content; for fallback extensions such as ".bin" or ".mp4" a recognised signature in the content
// wins. An unknown extension, or none, gives text/html.
INSTANTIATE_TEST_SUITE_P(
    ServeContentType, ServeAsset,
    testing::Values(ServeCase{"/mark.webp", "image/webp", webp},
                    ServeCase{"/sounds/classic/1.wav", "audio/x-wav", wav},
                    ServeCase{"/nono.mp3", "audio/mpeg", mp3_id3},
                    ServeCase{"/bare.mp3", "audio/mpeg", mp3_bare},
                    ServeCase{"/sounds/LICENSE.txt", "text/plain", credits},
                    ServeCase{"/sounds/index.json", "application/json", presets},
                    ServeCase{"/data.bin", "application/octet-stream", plain_text},
                    ServeCase{"/favicon.ico", "image/vnd.microsoft.icon", plain_text},
                    ServeCase{"/clip.mp4", "video/mp4", plain_text},
                    ServeCase{"/note.rtf", "application/rtf", plain_text},
                    ServeCase{"/thing.xyz", "text/html", plain_text},
                    ServeCase{"/noext", "text/html", plain_text},
                    ServeCase{"/photo.bin", "image/png", png},
                    ServeCase{"/clip2.mp4", "audio/mpeg", mp3_mpeg2},
                    ServeCase{"/wave.txt", "text/plain", wav},
                    ServeCase{"/wave.JSON", "application/json", wav}),
    [](const testing::TestParamInfo<ServeCase>& info) {
        return "case" + std::to_string(info.index);
    });

// Decoding happens before lookup, so an encoded "/" or "." joins the key like a literal one, and
// "%25" becomes "%".
INSTANTIATE_TEST_SUITE_P(
    ServePercentDecoding, ServeAsset,
    testing::Values(ServeCase{"/a%20b.txt", "text/plain", "/a b.txt"},
                    ServeCase{"/caf%C3%A9.txt", "text/plain", "/caf\xC3\xA9.txt"},
                    ServeCase{"/caf%c3%a9.txt", "text/plain", "/caf\xC3\xA9.txt"},
                    ServeCase{"/%63at/embed.js", "text/javascript", embed_js},
                    ServeCase{"/cat%2Fembed.js", "text/javascript", embed_js},
                    ServeCase{"/cat/embed%2Ejs", "text/javascript", embed_js},
                    // The trailing "/" is dropped before decoding, so an encoded one stays.
                    ServeCase{"/panel%2F", "text/html", cat_page},
                    // Escapes that are not "%" and two hex digits stay as they are.
                    ServeCase{"/100%.txt", "text/plain", "/100%.txt"},
                    ServeCase{"/50%zz.txt", "text/plain", "/50%zz.txt"},
                    ServeCase{"/%4.txt", "text/plain", "/%4.txt"},
                    ServeCase{"/100%25.txt", "text/plain", "/100%.txt"},
                    // Bytes that are not UTF-8 become U+FFFD, one per maximal ill-formed part.
                    ServeCase{"/caf%E9.txt", "text/plain", "/caf\xEF\xBF\xBD.txt"},
                    ServeCase{"/x%E2%82y.txt", "text/plain", "/x\xEF\xBF\xBDy.txt"},
                    ServeCase{"/%C0%AF.txt", "text/plain", "/\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
                    ServeCase{"/%ED%A0%80.txt", "text/plain",
                              "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
                    ServeCase{"/%F0%9F%90.txt", "text/plain", "/\xEF\xBF\xBD.txt"},
                    ServeCase{"/%F4%90%80%80.txt", "text/plain",
                              "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD.txt"},
                    ServeCase{"/%F0%9F%90%88.txt", "text/plain", "/\xF0\x9F\x90\x88.txt"}),
    [](const testing::TestParamInfo<ServeCase>& info) {
        return "case" + std::to_string(info.index);
    });

// The long run of "x" makes a stream that halving cuts mid-data; "junk" follows a complete stream;
// the empty entry holds no stream at all. "/truncated" finds "/truncated.html" by adding ".html",
// and the error names the key found, not the path asked for.
TEST(ServeAssetFailure, UndecompressableAssetsAnswer500WithTheError) {
    const std::string whole = brotli("<!doctype html><title>whole</title>" + std::string(500, 'x'));
    FixtureTable table({packed("/index.html", cat_page),
                        {"/corrupt.js", corrupt},
                        {"/truncated.html", whole.substr(0, whole.size() / 2)},
                        {"/trailing.html", whole + "junk"},
                        {"/empty.html", ""}});
    struct Case {
        std::string path;
        std::string error;
    };
    for (const Case& c :
         {Case{"/corrupt.js", "/corrupt.js does not decompress"},
          Case{"/truncated", "/truncated.html does not decompress: the stream ends early"},
          Case{"/trailing.html", "/trailing.html does not decompress: bytes after"},
          Case{"/empty.html", "/empty.html does not decompress"}}) {
        SCOPED_TRACE(c.path);
        AssetResponse response = serve_asset(table.table, c.path);
        EXPECT_EQ(response.status, 500);
        EXPECT_EQ(response.content_type, "text/plain");
        EXPECT_NE(response.body.find(c.error), std::string::npos) << response.body;
    }
}

// A miss answers with /index.html, so when that entry is corrupt or absent a miss becomes a 500,
// while hits on other keys still succeed.
TEST(ServeAssetFailure, MissWithoutAUsableCatPageAnswers500) {
    FixtureTable broken({{"/index.html", corrupt}, packed("/panel.html", panel_page)});
    AssetResponse response = serve_asset(broken.table, "/nothing.js");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.content_type, "text/plain");
    EXPECT_NE(response.body.find("/index.html does not decompress"), std::string::npos);
    EXPECT_EQ(serve_asset(broken.table, "/panel").status, 200);

    FixtureTable without_index({packed("/panel.html", panel_page)});
    response = serve_asset(without_index.table, "/nothing");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(response.content_type, "text/plain");
    EXPECT_FALSE(response.body.empty());
}

// Keys are looked up in the table only, so no request can reach a file on disk: every way of
// climbing out of the root ends on a table entry.
TEST(ServeAssetPathSafety, ClimbingPathsOnlyEverServeTableEntries) {
    // A real file outside the table: if any path below reached the disk, the body would be its
    // text rather than the cat page.
    fs::path outside = fs::temp_directory_path() / "quillory-assets-outside.html";
    std::ofstream(outside) << "outside the table";
    // Eight ".." steps and then the file's absolute path, so resolving it on disk from any folder
    // up to eight deep would open the file.
    const std::string outside_relative = "/../../../../../../../.." + outside.string();
    for (const std::string& path :
         {"/../index.html"s, "/.."s, "/../"s, "/cat/../../index.html"s, "/%2e%2e/index.html"s,
          "/..%2f..%2f..%2fetc%2fpasswd"s, "/cat/../../../../etc/hostname"s,
          "/%2E%2E%5C..%5Cindex.html"s, outside_relative, outside.string()}) {
        SCOPED_TRACE(path);
        AssetResponse response = serve_asset(fixture().table, path);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body, cat_page);
    }
    fs::remove(outside);
}

// Unlike serve_asset, no cleanup or fallback: a prefix, a longer key, a missing leading "/", a
// different case or an empty table all give nullopt.
TEST(AssetBytes, LooksUpExactKeysOnly) {
    const FixtureTable& table = fixture();
    EXPECT_EQ(asset_bytes(table.table, "/cat/embed.js"), embed_js);
    EXPECT_EQ(asset_bytes(table.table, "/mark.webp"), webp); // bytes with NULs survive
    for (std::string_view key : {"/cat", "/cat/", "cat/embed.js", "/CAT/embed.js", "/cat/embed.j",
                                 "/cat/embed.jsx", "", "/", "/zzz", "/0"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(asset_bytes(table.table, key), std::nullopt);
    }
    EXPECT_EQ(asset_bytes(AssetTable{}, "/index.html"), std::nullopt);
}

// Checks that sorting in FixtureTable put each key where the search finds it; /corrupt.js is
// skipped because reading it throws, as the last test of this group expects.
TEST(AssetBytes, EveryFixtureEntryIsFoundByBinarySearch) {
    for (const StoredAsset& asset : fixture().assets) {
        if (asset.key == "/corrupt.js") continue;
        SCOPED_TRACE(asset.key);
        EXPECT_TRUE(asset_bytes(fixture().table, asset.key).has_value());
    }
}

TEST(AssetBytes, DecompressesLargeAssetsWhole) {
    std::string big;
    for (int i = 0; big.size() < 1'000'000; ++i)
        big += "line " + std::to_string(i * 7919 % 100'003) + " of the page\n";
    // The empty asset is a compressed empty input and must decompress to "", unlike a stored entry
    // of zero bytes, which fails in the 500 test above.
    FixtureTable table({packed("/big.html", big), packed("/empty", "")});
    EXPECT_EQ(asset_bytes(table.table, "/big.html"), big);
    EXPECT_EQ(asset_bytes(table.table, "/empty"), "");
}

TEST(AssetBytes, ThrowsWhenTheDataDoesNotDecompress) {
    EXPECT_THROW(asset_bytes(fixture().table, "/corrupt.js"), std::runtime_error);
}

// ---- The generated table -------------------------------------------------------------------

fs::path build_dir() {
#ifdef QUILLORY_BUILD_DIR
    // The build can pass its directory in; otherwise it is taken from where this binary sits.
    return QUILLORY_BUILD_DIR;
#else
    // The test binary lives in <build>/tests.
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
#endif
}

// Spawns args[0] by path (posix_spawn does no PATH search), with standard output and error both
// going to `log`, truncated first, and waits for it. Returns its exit status, or -1 when it could
// not start or did not exit normally, for example when killed by a signal.
int run(const std::vector<std::string>& args, const fs::path& log) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Opening `log` on descriptor 1 first lets descriptor 2 become a copy of it, so both streams
    // interleave in one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The entries of a generated table, read back from its source text in table order.
std::vector<StoredAsset> parse_generated(const std::string& source) {
    // Recognises three line shapes of the generated source: "static const unsigned char NAME["
    // starts an array, lines starting "    0x" add bytes to it, and lines starting "    {\"" are
    // table entries naming an array. Any other line ends the current array, so "0x" lines outside
    // one are ignored.
    std::map<std::string, std::string> arrays;
    std::istringstream lines(source);
    std::string line;
    std::string current;
    std::vector<StoredAsset> entries;
    while (std::getline(lines, line)) {
        const std::string array_start = "static const unsigned char ";
        if (line.starts_with(array_start)) {
            current = line.substr(array_start.size(), line.find('[') - array_start.size());
            // Creates the array even if no byte lines follow, so an empty asset still resolves
            // below.
            arrays[current];
        } else if (!current.empty() && line.starts_with("    0x")) {
            // Each token looks like "0x1f," and yields the two hex digits after "0x": 31 here.
            std::istringstream bytes(line);
            std::string token;
            while (bytes >> token)
                arrays[current] += static_cast<char>(std::stoi(token.substr(2, 2), nullptr, 16));
        } else if (line.starts_with("    {\"")) {
            current.clear();
            std::string key;
            // The key starts after the four spaces, "{" and quote; a backslash begins a
            // three-digit octal escape, so "\042" gives byte 34 and i skips past the digits.
            std::size_t i = 6;
            for (; line[i] != '"'; ++i) {
                if (line[i] == '\\') {
                    key += static_cast<char>(std::stoi(line.substr(i + 1, 3), nullptr, 8));
                    i += 3;
                } else {
                    key += line[i];
                }
            }
            // The array name runs from "asset_" after the key up to the next comma; at() throws if
            // an entry names an array not yet read, failing the test.
            std::size_t name_start = line.find("asset_", i);
            std::string name = line.substr(name_start, line.find(',', name_start) - name_start);
            entries.push_back({key, arrays.at(name)});
        } else {
            current.clear();
        }
    }
    return entries;
}

// The entries point into the strings of `assets`, which must outlive them and stay unchanged.
std::vector<AssetEntry> entries_of(const std::vector<StoredAsset>& assets) {
    std::vector<AssetEntry> entries;
    for (const StoredAsset& asset : assets)
        entries.push_back({asset.key, reinterpret_cast<const unsigned char*>(asset.stored.data()),
                           asset.stored.size()});
    return entries;
}

class AssetPack : public testing::Test {
  protected:
    void SetUp() override {
        pack_assets = build_dir() / "pack_assets";
        if (!fs::exists(pack_assets))
            GTEST_SKIP() << pack_assets << " is not built (build the pack_assets target)";
        // A folder named after the process id keeps concurrent test processes apart; leftovers
        // from an earlier run with the same id are removed first.
        work = fs::temp_directory_path() / ("quillory-pack-" + std::to_string(getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override {
        // work is still empty when SetUp skipped before setting it, and then nothing is removed.
        if (!work.empty()) fs::remove_all(work);
    }
    void write(const fs::path& relative, const std::string& bytes) {
        fs::path path = work / "web" / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    int pack(const fs::path& web, const fs::path& output) {
        return run({pack_assets.string(), web.string(), output.string()}, work / "log.txt");
    }

    fs::path pack_assets;
    fs::path work;
};

TEST_F(AssetPack, PacksEveryFileSortedAndRoundTrips) {
    std::string binary;
    // 300,000 bytes from a multiplicative hash whose unsigned product wraps, giving a large,
    // varied binary asset.
    for (int i = 0; i < 300'000; ++i)
        binary += static_cast<char>((i * 2654435761u) >> 13);
    // The dotfile, empty file, quote, backslash, space and non-ASCII bytes check that the packer
    // includes hidden files and writes keys that parse_generated reads back exactly.
    const std::map<std::string, std::string> files = {
        {"/index.html", cat_page},
        {"/cat/index.html", embedded_cat_page},
        {"/cat/embed.js", embed_js},
        {"/sounds/classic/1.wav", wav},
        {"/sounds/Z.bin", binary},
        {"/.hidden", "dotfiles are assets too"},
        {"/empty.txt", ""},
        {"/we\"ird\\name.txt", "quote and backslash"},
        {"/caf\xC3\xA9 1.txt", "space and accent"},
    };
    for (const auto& [key, bytes] : files)
        write(key.substr(1), bytes);

    ASSERT_EQ(pack(work / "web", work / "out" / "table.cpp"), 0) << read_text(work / "log.txt");
    // A successful run leaves only the final file, with no ".partial" beside it.
    EXPECT_FALSE(fs::exists(work / "out" / "table.cpp.partial"));
    std::vector<StoredAsset> packed_assets = parse_generated(read_text(work / "out" / "table.cpp"));

    std::vector<std::string> keys;
    for (const StoredAsset& asset : packed_assets)
        keys.push_back(asset.key);
    std::vector<std::string> expected_keys;
    for (const auto& [key, bytes] : files)
        expected_keys.push_back(key);
    EXPECT_EQ(keys, expected_keys); // std::map order is byte order, as the lookup needs

    std::vector<AssetEntry> entries = entries_of(packed_assets);
    AssetTable table{entries};
    for (const auto& [key, bytes] : files) {
        SCOPED_TRACE(key);
        EXPECT_EQ(asset_bytes(table, key), bytes);
    }
    EXPECT_EQ(serve_asset(table, "/cat/embed.js?v=4").body, embed_js);
}

// A missing input folder fails the run, leaves neither output nor partial file, and the log
// mentions the folder.
TEST_F(AssetPack, FailsWithoutTheFolderAndLeavesNoOutput) {
    EXPECT_NE(pack(work / "missing", work / "table.cpp"), 0);
    EXPECT_FALSE(fs::exists(work / "table.cpp"));
    EXPECT_FALSE(fs::exists(work / "table.cpp.partial"));
    EXPECT_NE(read_text(work / "log.txt").find("missing"), std::string::npos);
}

TEST_F(AssetPack, GeneratedFoldersJoinTheTableAndAKeyInTwoFoldersIsRefused) {
    write("index.html", cat_page);
    write("cat/embed.js", embed_js);
    fs::path generated = work / "generated";
    fs::create_directories(generated / "cat");
    std::ofstream(generated / "cat" / "index.html", std::ios::binary) << embedded_cat_page;
    const fs::path out = work / "table.cpp";
    // A folder passed after the output path adds its files; here it supplies /cat/index.html,
    // making three entries in all.
    ASSERT_EQ(run({pack_assets.string(), (work / "web").string(), out.string(), generated.string()},
                  work / "log.txt"),
              0)
        << read_text(work / "log.txt");
    std::vector<StoredAsset> packed = parse_generated(read_text(out));
    std::vector<AssetEntry> entries = entries_of(packed);
    AssetTable table{entries};
    EXPECT_EQ(asset_bytes(table, "/cat/index.html"), embedded_cat_page);
    EXPECT_EQ(asset_bytes(table, "/cat/embed.js"), embed_js);
    EXPECT_EQ(packed.size(), 3u);

    fs::remove(out);
    // Now /cat/index.html exists in both folders, so the run must fail, write nothing and name the
    // key in its log.
    write("cat/index.html", "a hand-kept copy");
    EXPECT_NE(run({pack_assets.string(), (work / "web").string(), out.string(), generated.string()},
                  work / "log.txt"),
              0);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_NE(read_text(work / "log.txt").find("/cat/index.html"), std::string::npos);
}

TEST_F(AssetPack, EmptyFolderGivesAnEmptyTable) {
    fs::create_directories(work / "web");
    ASSERT_EQ(pack(work / "web", work / "table.cpp"), 0) << read_text(work / "log.txt");
    std::string source = read_text(work / "table.cpp");
    // Even with no files, the generated source defines embedded_assets().
    EXPECT_NE(source.find("embedded_assets()"), std::string::npos);
    EXPECT_TRUE(parse_generated(source).empty());
}

// The table built from the real web/ for this program.
TEST(AssetGeneratedTable, EveryEntryOfTheRealDistDecompressesAndScriptsAreJavaScript) {
    fs::path generated = build_dir() / "generated" / "asset_table.cpp";
    if (!fs::exists(generated))
        GTEST_SKIP() << generated << " is not generated (build the quillory_assets target)";
    std::vector<StoredAsset> assets = parse_generated(read_text(generated));
    std::vector<AssetEntry> entries = entries_of(assets);
    AssetTable table{entries};
    // A generated table must already be sorted, as the binary-search lookups assume.
    EXPECT_TRUE(
        std::is_sorted(entries.begin(), entries.end(),
                       [](const AssetEntry& a, const AssetEntry& b) { return a.key < b.key; }));
    EXPECT_TRUE(asset_bytes(table, "/index.html").has_value()) << "web/ has no index.html";
    for (const AssetEntry& entry : entries) {
        SCOPED_TRACE(std::string(entry.key));
        // Every real entry must decompress; asset_bytes throws when one does not.
        EXPECT_NO_THROW(asset_bytes(table, entry.key));
    }
    // The pages' scripts are modules, which the web view runs only when served as JavaScript.
    int scripts = 0;
    for (const AssetEntry& entry : entries) {
        std::string key(entry.key);
        if (!key.ends_with(".js")) continue;
        SCOPED_TRACE(key);
        ++scripts;
        AssetResponse response = serve_asset(table, key);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.content_type, "text/javascript");
    }
    EXPECT_TRUE(asset_bytes(table, "/js/cat/cat.js").has_value()) << "web/ has no cat module";
    // The cat page for frames is the cat page itself, marked and given its frame bridge.
    auto page = asset_bytes(table, "/index.html");
    auto framed = asset_bytes(table, "/cat/index.html");
    ASSERT_TRUE(page && framed);
    EXPECT_NE(framed->find("<base href=\"../\">"), std::string::npos);
    EXPECT_NE(framed->find("src=\"cat/embed.js?v=4\""), std::string::npos);
    // The framed page must hold the 400 characters of the main page starting at "<body>"; substr
    // throws std::out_of_range when the page has no "<body>", which fails the test.
    EXPECT_NE(framed->find(page->substr(page->find("<body>"), 400)), std::string::npos);
    EXPECT_GT(scripts, 1);
}

} // namespace
