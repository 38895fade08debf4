/*
 * Routes settings saves and flushes to the record's one writer; save_sites changes the prefs under
 * host_lock first.
 */
#include "core/shared.h"

void save_prefs(const Shared& shared, const Prefs& prefs) {
    shared.writer.submit(prefs);
}

void flush_prefs(const Shared& shared) {
    shared.writer.flush();
}

void save_sites(Shared& shared, std::vector<std::string> sites) {
    std::lock_guard lock(shared.host_lock);
    shared.host.prefs.sites = std::move(sites);
    save_prefs(shared, shared.host.prefs);
}
