#pragma once
// The monitors of the desktop, filled on first use and made again whenever the desktop's monitors
// change (Refresh). Entry 0 is the reference display and the fallback for unknown names.
// UI thread only: the render thread is handed rectangles, never entries.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/PixelRect.h"

struct MonitorEntry {
    uint64_t handle = 0;
    platform::PixelRect bounds{};
    std::u16string deviceName;  // the output's name, for example HDMI-1
    bool operator==(const MonitorEntry&) const = default;
};

class MonitorList {
public:
    using Provider = std::function<std::vector<MonitorEntry>()>;

    // Fills the list if it is empty.
    static void EnsureMonitorList();
    // Reads the monitors again; true when the list changed. Entries and pointers to them read before
    // are stale then.
    static bool Refresh();
    // Counts the changes Refresh found, so that a reader can tell its copy is stale.
    static uint64_t Revision();
    static size_t Count();
    static const MonitorEntry& At(size_t index);
    static const MonitorEntry& First();
    // The entry of a handle, or nullptr.
    static const MonitorEntry* FindHandle(uint64_t handle);
    // The entry whose bounds hold most of the rectangle, or nullptr when it touches none.
    static const MonitorEntry* FromRect(const platform::PixelRect& rect);

    // Where the list comes from (the X server by default); setting it empties the list. For tests.
    static void SetProvider(Provider provider);
};
