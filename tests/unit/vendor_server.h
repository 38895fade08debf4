// The update tests' stand-in for the vendor's host (tests/e2e/vendor_server.py), run on a free
// port of 127.0.0.1 with a certificate authority made for the test.
#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class VendorServer {
  public:
    std::filesystem::path dir;
    int port = 0;

    // `other_authority`: the server shows a certificate the test's authority did not sign. By
    // default on a free port with its certificates in a folder of its own; `fixed_dir` and
    // `fixed_port` put them where a build of the program looks for its vendor host.
    explicit VendorServer(bool other_authority = false, std::filesystem::path fixed_dir = {},
                          int fixed_port = 0)
        : keep_dir_(!fixed_dir.empty()) {
        dir = keep_dir_ ? fixed_dir
                        : std::filesystem::temp_directory_path() /
                              ("quillory-vendor-" + std::to_string(::getpid()) + "-" +
                               std::to_string(count()++));
        if (!keep_dir_) std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        run({"python3", script(), "certs", dir.string()});
        set_routes(nlohmann::json::object());
        std::string prefix = other_authority ? "other-" : "";
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("no pipe");
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<std::string> args = {"python3",
                                             script(),
                                             "serve",
                                             "--cert",
                                             (dir / (prefix + "server.pem")).string(),
                                             "--key",
                                             (dir / (prefix + "server.key")).string(),
                                             "--port",
                                             std::to_string(fixed_port),
                                             "--routes",
                                             routes_path(),
                                             "--log",
                                             log_path()};
            exec(args);
        }
        ::close(out[1]);
        FILE* lines = ::fdopen(out[0], "r");
        char line[64] = "";
        if (!std::fgets(line, sizeof line, lines) || std::sscanf(line, "port %d", &port) != 1)
            throw std::runtime_error("the vendor server did not start");
        std::fclose(lines);
    }
    ~VendorServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!keep_dir_) std::filesystem::remove_all(dir);
    }
    VendorServer(const VendorServer&) = delete;
    VendorServer& operator=(const VendorServer&) = delete;

    std::string ca_file() const { return (dir / "ca.pem").string(); }
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }
    std::string origin() const { return "https://" + host(); }

    void set_routes(const nlohmann::json& routes) {
        std::string temporary = routes_path() + ".tmp";
        std::ofstream(temporary) << routes.dump();
        std::filesystem::rename(temporary, routes_path());
    }

    // What the server saw, one JSON object per request or failed handshake.
    std::vector<nlohmann::json> log() const {
        std::vector<nlohmann::json> entries;
        std::ifstream in(log_path());
        for (std::string line; std::getline(in, line);)
            entries.push_back(nlohmann::json::parse(line));
        return entries;
    }
    // True once the log holds an entry of `event`; waits up to 5 s, since the server writes its
    // log after the client has its answer.
    bool saw(const std::string& event) const {
        for (int i = 0; i < 100; ++i) {
            for (const auto& entry : log())
                if (entry["event"] == event) return true;
            ::usleep(50'000);
        }
        return false;
    }
    std::vector<std::string> requested_paths() const {
        std::vector<std::string> paths;
        for (const auto& entry : log())
            if (entry["event"] == "request")
                paths.push_back(entry["host"].get<std::string>() +
                                entry["path"].get<std::string>());
        return paths;
    }

  private:
    bool keep_dir_;
    pid_t pid_ = -1;

    static int& count() {
        static int n = 0;
        return n;
    }
    static std::string script() { return QUILLORY_SOURCE_DIR "/tests/e2e/vendor_server.py"; }
    std::string routes_path() const { return (dir / "routes.json").string(); }
    std::string log_path() const { return (dir / "log.jsonl").string(); }

    [[noreturn]] static void exec(std::vector<std::string> args) {
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    static void run(std::vector<std::string> args) {
        pid_t pid = ::fork();
        if (pid == 0) exec(std::move(args));
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            throw std::runtime_error("making the test certificates failed");
    }
};
