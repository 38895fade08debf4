// A test's stretch under a Turkish locale, where "I" and "i" are not each other's capitals: a case
// mapping that followed the locale would lower "I" to the dotless "ı". GLib asks the process-wide
// locale, so that is what is set, and put back at the end.
#pragma once

#include <clocale>
#include <string>

class TurkishLocale {
  public:
    TurkishLocale() {
        const char* before = std::setlocale(LC_ALL, nullptr);
        before_ = before ? before : "C";
        active_ = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
    }
    ~TurkishLocale() { std::setlocale(LC_ALL, before_.c_str()); }
    TurkishLocale(const TurkishLocale&) = delete;
    TurkishLocale& operator=(const TurkishLocale&) = delete;

    // False when the system lacks the locale: the test must fail then, not pass unseen.
    bool active() const { return active_; }

  private:
    std::string before_;
    bool active_ = false;
};

// What a failing test says when the locale is missing.
inline constexpr const char* turkish_locale_missing =
    "the tr_TR.UTF-8 locale is missing; tools/install_deps.sh --tests generates it";
