/*
 * Keeps one process-wide list of monitors, filled on first use from a replaceable provider that by
 * default asks the platform back end and converts each name to UTF-16. Every reader calls
 * EnsureMonitorList first, so an empty list is refilled on demand and never stays empty: a 1x1
 * entry at the origin stands in. Refresh and SetProvider empty the list to force a reload. The
 * revision counter grows when Refresh finds a different list or the provider is replaced, so
 * holders of entries or pointers can tell theirs are stale.
 */
#include "magnifier/MonitorList.h"

#include "log/IDebugPrint.h"
#include "log/LogFailure.h"
#include "platform/Backend.h"
#include "text/WideText.h"

namespace {

// A function-local static, so the list exists on first use whatever the order of static
// initialisation; every member shares this one vector.
std::vector<MonitorEntry>& Entries() {
    static std::vector<MonitorEntry> entries;
    return entries;
}

std::vector<MonitorEntry> FromXServer() {
    std::vector<MonitorEntry> out;
    platform::CallFailure failure;
    const std::vector<platform::MonitorInfo> monitors = platform::Backend().Monitors(&failure);
    if (failure) LogFailure(LogTag::kMagnifier, failure);
    for (const platform::MonitorInfo& m : monitors) {
        out.push_back({m.handle, m.bounds, text::ToWide(m.deviceName)});
    }
    return out;
}

uint64_t& RevisionCounter() {
    static uint64_t revision = 0;
    return revision;
}

MonitorList::Provider& CurrentProvider() {
    // Set to FromXServer on the first call; SetProvider overwrites it in place.
    static MonitorList::Provider provider = FromXServer;
    return provider;
}

}  // namespace

void MonitorList::EnsureMonitorList() {
    std::vector<MonitorEntry>& entries = Entries();
    // Emptiness is the only signal to reload, which is why Refresh and SetProvider clear the list
    // rather than fill it themselves.
    if (!entries.empty()) return;
    entries = CurrentProvider()();
    if (entries.empty()) {
        // Every interactive desktop has a display; without one the geometry still needs a non-empty
        // rectangle to divide by.
        LogFailureMessage(LogTag::kMagnifier, "No monitor found");
        entries.push_back({0, {0, 0, 1, 1}, u""});
    }
}

bool MonitorList::Refresh() {
    // A moved-from vector is valid but unspecified, so it is cleared before EnsureMonitorList,
    // which refills only an empty list.
    std::vector<MonitorEntry> before = std::move(Entries());
    Entries().clear();
    EnsureMonitorList();
    // The defaulted == compares handle, bounds and name in order, so the same monitors in a new
    // order also count as a change.
    const bool changed = Entries() != before;
    if (changed) ++RevisionCounter();
    return changed;
}

uint64_t MonitorList::Revision() { return RevisionCounter(); }

size_t MonitorList::Count() {
    EnsureMonitorList();
    return Entries().size();
}

const MonitorEntry& MonitorList::At(size_t index) {
    EnsureMonitorList();
    // at() throws std::out_of_range for an index of Count() or more.
    return Entries().at(index);
}

const MonitorEntry& MonitorList::First() { return At(0); }

const MonitorEntry* MonitorList::FindHandle(uint64_t handle) {
    EnsureMonitorList();
    for (const MonitorEntry& e : Entries()) {
        // The first entry wins when handles repeat; the pointer stays valid only until the list is
        // cleared or refilled.
        if (e.handle == handle) return &e;
    }
    return nullptr;
}

const MonitorEntry* MonitorList::FromRect(const platform::PixelRect& r) {
    EnsureMonitorList();
    const MonitorEntry* best = nullptr;
    long long bestArea = 0;
    for (const MonitorEntry& e : Entries()) {
        // The overlap's width; for r {0,0,100,100} and bounds {50,0,1970,1080}, w = 100 - 50 = 50
        // and h = 100, so the area is 5000.
        const long long w = std::min(r.right, e.bounds.right) - std::max(r.left, e.bounds.left);
        const long long h = std::min(r.bottom, e.bounds.bottom) - std::max(r.top, e.bounds.top);
        if (w <= 0 || h <= 0) continue;
        // Rectangles that only touch at an edge are skipped by the check above; on equal areas the
        // strict > keeps the earlier entry.
        if (w * h > bestArea) {
            bestArea = w * h;
            best = &e;
        }
    }
    return best;
}

void MonitorList::SetProvider(Provider provider) {
    CurrentProvider() = std::move(provider);
    Entries().clear();
    // The revision grows even when the new provider gives the same monitors.
    ++RevisionCounter();
}
