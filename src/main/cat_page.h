// The cat page's life in its window: every load of the page starts from the host's current store,
// and a page whose process ended comes back, a few times a minute at most.
#pragma once

#include "core/app.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// At most this many loads of the cat page after its process ended within any `page_reload_span`.
inline constexpr std::size_t page_reload_limit = 3;
inline constexpr std::chrono::seconds page_reload_span{60};

// The start script's line that tells a page whether the pages are painted in software or by a
// graphics card, so at which cadence a cat on it moves (web/js/cat/frames.js): the cat window's,
// and the tour's, whose live cats in frames ask the tour's page.
std::string painting_script();

// The cat window's start script with the host's current store. It leaves the user's own keyboard
// sample out: at up to 11 MB of text it would be handed to the engine again at every save, which
// held up the program for as long; give_own_sample hands it over once per page instead.
std::string cat_start_script(App& app);

// Loads the user's own keyboard sample, when `keyboard` names one, into the cat page: the page
// that is loading now, or the one loaded next (calls wait for a page that is not ready yet). It
// reads and encodes up to 8 MiB: call it off the main thread.
void give_own_sample(App& app);

// Gives the cat window the start script with the current store, so that the next load of its
// page, whoever starts it, starts from that store. Call with no lock held.
void update_cat_script(App& app);

// How long to wait before the next reload, given the instants of the recent ones in `recent`
// (ascending); those older than `page_reload_span` are dropped from it.
std::chrono::milliseconds
page_reload_delay(std::vector<std::chrono::steady_clock::time_point>& recent,
                  std::chrono::steady_clock::time_point now);

// The cat page's process ended: the window leaves the takeover, the tray forgets the timer, and
// the page is loaded again from the current store, now or as soon as the limit allows.
void on_cat_page_ended(App& app, std::chrono::steady_clock::time_point now);
